/*
 * Builds the thumbnail size settings tab: a label row with the current value, a stepped slider,
 * and a preview square sized to the value. The constructor reads the stored size, puts the slider
 * on the nearest step and shows the stored value. It then connects the slider so that each move
 * writes the new size and calls showSize. Because the slider is set before it is connected,
 * opening the tab never writes to the store.
 */
#include "views/preferences/AppearancePreferencesView.h"

#include "views/preferences/StoredPreference.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

AppearancePreferencesView::AppearancePreferencesView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *section = new QGroupBox(QStringLiteral("Thumbnails"), this);
    auto *sectionLayout = new QVBoxLayout(section);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Thumbnail Size"), section));
    row->addStretch();
    m_sizeText = new QLabel(section);
    m_sizeText->setObjectName(QStringLiteral("thumbnailSizeText"));
    QPalette dimmed = m_sizeText->palette();
    dimmed.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary));
    m_sizeText->setPalette(dimmed);
    row->addWidget(m_sizeText);
    sectionLayout->addLayout(row);

    // The slider counts in steps, so only 80, 90, ... 200 can ever be stored.
    m_slider = new QSlider(Qt::Horizontal, section);
    // With 80, 200 and 10 the range is 0 to 12, one position per step.
    m_slider->setRange(0, (maximumSize - minimumSize) / step);
    m_slider->setPageStep(1);
    sectionLayout->addWidget(m_slider);

    auto *previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(0, 12, 0, 12);
    previewRow->addStretch();
    m_square = new QLabel(section);
    m_square->setObjectName(QStringLiteral("thumbnailPreviewSquare"));
    m_square->setStyleSheet(
        QStringLiteral("#thumbnailPreviewSquare { background: rgba(128, 128, 128, 0.12); border-radius: 8px; }"));
    // m_square is created as a QLabel, so the cast only regains the label API for centring the
    // symbol.
    auto *symbol = static_cast<QLabel *>(m_square);
    symbol->setAlignment(Qt::AlignCenter);
    const int symbolSize = QFontMetrics(Style::font(Style::TextRole::largeTitle)).height();
    symbol->setPixmap(Style::symbolIcon(QStringLiteral("photo"), Style::color(Style::ColorRole::secondary))
                          .pixmap(symbolSize, symbolSize));
    previewRow->addWidget(m_square);
    previewRow->addStretch();
    sectionLayout->addLayout(previewRow);
    layout->addWidget(section);
    layout->addStretch();

    const double stored = StoredPreference::number(StoredPreference::thumbnailSizeKey, defaultSize);
    // The stored value is clamped to 80..200 and rounded to the nearest step: 135 gives (135 − 80)
    // / 10 = 5.5, which rounds to position 6.
    m_slider->setValue(
        int(std::lround((std::clamp(stored, double(minimumSize), double(maximumSize)) - minimumSize) / step)));
    showSize(stored);
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        // A position maps back to a size this way: position 4 gives 80 + 4 × 10 = 120.
        const double size = minimumSize + position * step;
        StoredPreference::write(StoredPreference::thumbnailSizeKey, size);
        showSize(size);
    });
}

void AppearancePreferencesView::showSize(double size)
{
    m_sizeText->setText(QStringLiteral("%1px").arg(qint64(size)));
    // The side is kept between 1 and 200, so setFixedSize never gets zero, a negative or an
    // oversized side; the text shows the size cut to a whole number.
    const int side = int(std::clamp(size, 1.0, double(maximumSize)));
    m_square->setFixedSize(side, side);
}
