#include "views/preview/ImagePreviewPanel.h"

#include "platform/NotificationHub.h"
#include "platform/NotificationNames.h"
#include "preview/ImagePreviewLoader.h"
#include "state/AppState.h"
#include "views/preview/BusySpinner.h"
#include "views/preview/PreviewWidgets.h"
#include "views/preview/ZoomableImageView.h"
#include "views/sidebar/ElidedLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Style::ColorRole;
using Style::TextRole;

namespace {
// The black shadow under the picture: 20 % opacity, soft over 8 points, 4 down.
constexpr int kShadowAlpha = 51;
constexpr int kShadowRadius = 8;
constexpr int kShadowOffset = 4;
constexpr int kPercentWidth = 45;

QWidget *centred(QWidget *content, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}
} // namespace

ImagePreviewPanel::ImagePreviewPanel(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_loader(new ImagePreviewLoader(appState.previewImageCache(), {}, this))
{
    setObjectName(QStringLiteral("imagePreviewPanel"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, Style::color(ColorRole::separator));
    divider->setPalette(dividerPalette);
    layout->addWidget(divider);

    m_pages = new QStackedWidget(this);
    m_placeholderPage = makePlaceholderPage();
    m_loadingPage = centred(new BusySpinner(1.5), m_pages);
    ZoomableImageView::Look look;
    look.fitMargin = kFitMargin;
    look.cornerRadius = kCornerRadius;
    look.shadowColor = QColor(0, 0, 0, kShadowAlpha);
    look.shadowRadius = kShadowRadius;
    look.shadowOffsetY = kShadowOffset;
    look.pinchRule = PreviewZoom::PinchRule::incremental;
    m_imageView = new ZoomableImageView(look, m_pages);
    m_failedPage = makeFailedPage();
    for (QWidget *page : {m_placeholderPage, m_loadingPage, static_cast<QWidget *>(m_imageView), m_failedPage})
        m_pages->addWidget(page);
    layout->addWidget(m_pages, 1);

    connect(m_loader, &ImagePreviewLoader::changed, this, &ImagePreviewPanel::refreshContent);
    connect(m_imageView, &ZoomableImageView::zoomChanged, this, &ImagePreviewPanel::refreshZoomBar);
    connect(&appState.selectionState(), &SelectionState::previewImageChanged, this,
            &ImagePreviewPanel::followSelection);

    auto &hub = NotificationHub::instance();
    hub.observe(NotificationNames::zoomIn, this, [this](const QVariant &) { m_imageView->zoomIn(); });
    hub.observe(NotificationNames::zoomOut, this, [this](const QVariant &) { m_imageView->zoomOut(); });
    hub.observe(NotificationNames::zoomReset, this, [this](const QVariant &) { m_imageView->resetZoom(); });
    installShortcuts();

    followSelection();
    refreshContent();
}

ImagePreviewPanel::~ImagePreviewPanel() = default;

QWidget *ImagePreviewPanel::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(
        PreviewWidgets::label(QStringLiteral("Preview"), TextRole::headline, Style::color(ColorRole::primary), header));
    row->addStretch(1);

    m_zoomBar = new QWidget(header);
    auto *bar = new QHBoxLayout(m_zoomBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    m_zoomOutButton =
        PreviewWidgets::symbolButton(QStringLiteral("minus.magnifyingglass"), 14, QStringLiteral("Zoom Out (Ctrl+-)"));
    m_percentLabel = PreviewWidgets::label(QString(), TextRole::caption, Style::color(ColorRole::secondary));
    m_percentLabel->setFixedWidth(kPercentWidth);
    m_percentLabel->setAlignment(Qt::AlignCenter);
    m_zoomInButton =
        PreviewWidgets::symbolButton(QStringLiteral("plus.magnifyingglass"), 14, QStringLiteral("Zoom In (Ctrl++)"));
    m_fitButton = PreviewWidgets::symbolButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), 12,
                                               QStringLiteral("Fit to View (Ctrl+0)"));
    m_zoomOutButton->setObjectName(QStringLiteral("zoomOutButton"));
    m_zoomInButton->setObjectName(QStringLiteral("zoomInButton"));
    m_fitButton->setObjectName(QStringLiteral("fitToViewButton"));
    bar->addWidget(m_zoomOutButton);
    bar->addWidget(m_percentLabel);
    bar->addWidget(m_zoomInButton);
    bar->addWidget(PreviewWidgets::verticalDivider(16));
    bar->addWidget(m_fitButton);
    bar->addWidget(PreviewWidgets::verticalDivider(16));
    row->addWidget(m_zoomBar);
    connect(m_zoomOutButton, &QToolButton::clicked, this, [this] { m_imageView->zoomOut(); });
    connect(m_zoomInButton, &QToolButton::clicked, this, [this] { m_imageView->zoomIn(); });
    connect(m_fitButton, &QToolButton::clicked, this, [this] { m_imageView->resetZoom(); });

    m_nameLabel = new ElidedLabel(QString(), Qt::ElideMiddle, header);
    m_nameLabel->setFont(Style::font(TextRole::subheadline));
    m_nameLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QPalette namePalette = m_nameLabel->palette();
    namePalette.setColor(QPalette::WindowText, Style::color(ColorRole::secondary));
    m_nameLabel->setPalette(namePalette);
    row->addWidget(m_nameLabel);
    return header;
}

QWidget *ImagePreviewPanel::makePlaceholderPage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    column->addWidget(
        PreviewWidgets::symbol(QStringLiteral("photo.on.rectangle"), 56, Style::color(ColorRole::tertiary)), 0,
        Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(PreviewWidgets::label(QStringLiteral("No Image Selected"), TextRole::headline,
                                            Style::color(ColorRole::secondary)),
                      0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(PreviewWidgets::label(QStringLiteral("Select an image to see a preview"), TextRole::subheadline,
                                            Style::color(ColorRole::tertiary)),
                      0, Qt::AlignHCenter);
    return centred(content, m_pages);
}

QWidget *ImagePreviewPanel::makeFailedPage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);
    column->addWidget(PreviewWidgets::symbol(QStringLiteral("photo"), 48, Style::color(ColorRole::tertiary)), 0,
                      Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(PreviewWidgets::label(QStringLiteral("Unable to load preview"), TextRole::body,
                                            Style::color(ColorRole::secondary)),
                      0, Qt::AlignHCenter);
    return centred(content, m_pages);
}

void ImagePreviewPanel::installShortcuts()
{
    // The keys only post; whatever preview is shown answers the notification.
    const auto post = [this](const QKeySequence &keys, const QString &name) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [name] { NotificationHub::instance().post(name); });
    };
    post(QKeySequence::ZoomIn, NotificationNames::zoomIn);
    post(QKeySequence::ZoomOut, NotificationNames::zoomOut);
    post(QKeySequence(Qt::CTRL | Qt::Key_0), NotificationNames::zoomReset);
}

void ImagePreviewPanel::followSelection()
{
    const SelectionState &selection = m_appState.selectionState();
    m_nameLabel->setText(selection.previewImageName());
    m_nameLabel->setVisible(!selection.previewImageName().isEmpty());
    const QString url = selection.previewImageURL();
    if (url != m_imageURL) {
        m_imageURL = url;
        // Every new photo starts at 100 %, centred, before it loads.
        m_imageView->resetZoomNow();
        m_loader->loadImage(url, m_appState.thumbnailService());
    }
    refreshContent();
}

ImagePreviewPanel::Page ImagePreviewPanel::shownPage() const
{
    QWidget *page = m_pages->currentWidget();
    if (page == m_loadingPage)
        return Page::loading;
    if (page == m_imageView)
        return Page::image;
    if (page == m_failedPage)
        return Page::failed;
    return Page::placeholder;
}

void ImagePreviewPanel::refreshContent()
{
    m_imageView->setImage(m_loader->previewImage());
    if (m_imageURL.isEmpty())
        m_pages->setCurrentWidget(m_placeholderPage);
    // A load just asked for publishes its start a moment later: show it as
    // loading already rather than flash the failure text.
    else if (m_loader->isLoading() || m_loader->currentURL() != m_imageURL)
        m_pages->setCurrentWidget(m_loadingPage);
    else if (m_loader->previewImage())
        m_pages->setCurrentWidget(m_imageView);
    else
        m_pages->setCurrentWidget(m_failedPage);
    refreshZoomBar();
}

void ImagePreviewPanel::refreshZoomBar()
{
    // Shown while the loader holds a picture, also while a newer one loads.
    m_zoomBar->setVisible(bool(m_loader->previewImage()));
    const PreviewZoom &zoom = m_imageView->zoom();
    m_percentLabel->setText(PreviewWidgets::percentText(zoom.zoom()));
    m_zoomOutButton->setEnabled(zoom.canZoomOut());
    m_zoomInButton->setEnabled(zoom.canZoomIn());
}
