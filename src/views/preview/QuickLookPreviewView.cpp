/*
 * Shows the selection's preview photo over a painted translucent backdrop, with a header row above
 * a PreviewPictureStack whose page follows the view's own loader through its changed signal.
 * Loading starts only in the first showEvent, which also starts the fade-in and the delayed focus;
 * after that, followSelection reloads whenever the selection's preview path differs from
 * m_shownURL. Clicks beside the picture, the keys, the close button and backdrop clicks all end in
 * closeOverlay. Comparing m_shownURL with the loader's currentURL decides whether a requested load
 * already counts as loading.
 */
#include "views/preview/QuickLookPreviewView.h"

#include "views/layers/LayerTransition.h"

#include "preview/ImagePreviewLoader.h"
#include "preview/QuickLookNavigation.h"
#include "state/AppState.h"
#include "views/preview/PreviewPictureStack.h"
#include "views/preview/PreviewWidgets.h"
#include "views/sidebar/ElidedLabel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using Style::TextRole;

namespace {
const QColor kBackdrop(0, 0, 0, 217);         // black at 85 %
const QColor kSoftWhite(255, 255, 255, 179);  // white at 70 %
const QColor kFaintWhite(255, 255, 255, 128); // white at 50 %
// The shadow under the picture: black at 50 %, soft over 20 points, 10 down.
constexpr int kShadowAlpha = 128;
constexpr int kShadowRadius = 20;
constexpr int kShadowOffset = 10;
// Space left, right and below the picture; the header row provides the space above it.
constexpr int kAreaInset = 24;
constexpr double kFadeStartOpacity = 0.2;
constexpr int kFailedSymbolSize = 64;
} // namespace

QuickLookPreviewView::QuickLookPreviewView(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_loader(new ImagePreviewLoader(appState.previewImageCache(), {}, this))
{
    setObjectName(QStringLiteral("quickLookPreview"));
    // StrongFocus lets the overlay hold focus so that Space, Escape and the arrow keys reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());

    PreviewPictureStack::Look look;
    // The picture's margin comes from the area's insets rather than from the view's fit margin.
    look.image.fitMargin = 0;
    look.image.cornerRadius = kCornerRadius;
    look.image.shadowColor = QColor(0, 0, 0, kShadowAlpha);
    look.image.shadowRadius = kShadowRadius;
    look.image.shadowOffsetY = kShadowOffset;
    look.image.pinchRule = PreviewZoom::PinchRule::anchored;
    look.spinnerColor = Qt::white;
    look.failedSymbolSize = kFailedSymbolSize;
    look.failedSymbolColor = kFaintWhite;
    look.failedTextColor = kSoftWhite;
    m_pictures = new PreviewPictureStack(look, this);
    m_imageView = m_pictures->imageView();
    // Keeps the keyboard focus on the overlay itself, which the delayed setFocus in showEvent
    // gives it.
    m_imageView->setFocusPolicy(Qt::NoFocus);

    auto *area = new QWidget(this);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(kAreaInset, 0, kAreaInset, kAreaInset);
    areaLayout->addWidget(m_pictures);
    // Stretch 1 gives the picture area all the height the header leaves.
    layout->addWidget(area, 1);

    connect(m_loader, &ImagePreviewLoader::changed, this, &QuickLookPreviewView::refreshContent);
    connect(m_imageView, &ZoomableImageView::zoomChanged, this, &QuickLookPreviewView::refreshHeader);
    connect(m_imageView, &ZoomableImageView::clickedBesideImage, this, &QuickLookPreviewView::closeOverlay);
    connect(&appState.selectionState(), &SelectionState::previewImageChanged, this,
            &QuickLookPreviewView::followSelection);

    // The fade starts a little above transparent: the first frame already
    // draws the picture, faintly, instead of waiting for the animation's
    // first step.
    m_fade = new QGraphicsOpacityEffect(this);
    m_fade->setOpacity(kFadeStartOpacity);
    setGraphicsEffect(m_fade);
    m_fadeAnimation = new QVariantAnimation(this);
    m_fadeAnimation->setStartValue(kFadeStartOpacity);
    m_fadeAnimation->setEndValue(1.0);
    m_fadeAnimation->setDuration(kFadeMs);
    m_fadeAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The guard keeps this handler from touching the effect once finished has removed it.
        if (m_fade)
            m_fade->setOpacity(value.toDouble());
    });
    connect(m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        // Without the effect the picture paints straight to the window again.
        setGraphicsEffect(nullptr);
        // setGraphicsEffect(nullptr) deletes the effect, so the pointer is cleared to keep the
        // valueChanged handler away from it.
        m_fade = nullptr;
    });

    // Runs before any load is requested: m_shownOnce is false, so awaitingLoad is false and the
    // loader's state alone picks the page.
    refreshContent();
}

QuickLookPreviewView::~QuickLookPreviewView() = default;

QWidget *QuickLookPreviewView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(8);
    m_nameLabel = PreviewWidgets::nameLabel(TextRole::headline, Qt::white, header);
    row->addWidget(m_nameLabel);
    row->addStretch(1);
    m_percentLabel = PreviewWidgets::label(QString(), TextRole::caption, kSoftWhite, header);
    m_percentLabel->setContentsMargins(8, 0, 8, 0);
    row->addWidget(m_percentLabel);
    // The close symbol takes the title2 font's pixel size, so it scales with that text style.
    const int closeSize = QFontInfo(Style::font(TextRole::title2)).pixelSize();
    m_closeButton = PreviewWidgets::symbolButton(QStringLiteral("xmark.circle.fill"), closeSize,
                                                 QStringLiteral("Close (Space or Escape)"), header, kSoftWhite);
    m_closeButton->setObjectName(QStringLiteral("quickLookCloseButton"));
    connect(m_closeButton, &QToolButton::clicked, this, &QuickLookPreviewView::closeOverlay);
    row->addWidget(m_closeButton);
    return header;
}

void QuickLookPreviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, after the widget is hidden and shown again, neither reload nor fade in again.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    resetAndLoad();
    m_fadeAnimation->start();
    // The focus is taken a moment after the overlay appears; keys pressed
    // before that still go where the focus was.
    QTimer::singleShot(kFocusDelayMs, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void QuickLookPreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The translucent fill blends with what is painted beneath, so the covered column stays
    // faintly visible.
    painter.fillRect(rect(), kBackdrop);
}

void QuickLookPreviewView::closeOverlay()
{
    // Closing from inside the overlay fades it out; the layer itself goes at once.
    LayerTransition::disappear(this, kFadeMs);
    m_appState.modalState().setShowQuickLookPreview(false);
}

void QuickLookPreviewView::followSelection()
{
    // The header is refreshed on every notification, since the name may change while the path
    // stays the same.
    refreshHeader();
    const QString url = m_appState.selectionState().previewImageURL();
    // Before the first show nothing is loaded, because showEvent loads whatever the selection
    // holds then; the same path again is ignored, so a repeated notification does not reset the
    // zoom.
    if (m_shownOnce && url != m_shownURL)
        resetAndLoad();
}

void QuickLookPreviewView::resetAndLoad()
{
    // The reset happens without animation before the new picture arrives, so it never opens at the
    // old photo's zoom and pan.
    m_imageView->resetZoomNow();
    m_shownURL = m_appState.selectionState().previewImageURL();
    m_loader->loadImage(m_shownURL, m_appState.thumbnailService());
    refreshContent();
}

void QuickLookPreviewView::navigate(int offset)
{
    SelectionState &selection = m_appState.selectionState();
    // With no previewed photo there is no position to step from.
    if (selection.previewImageURL().isEmpty())
        return;
    const QList<FileItem> items = QuickLookNavigation::quickLookImageItems(selection.currentSelection());
    // Only the selection changes here; this view loads only through followSelection and showEvent.
    if (const auto next = QuickLookNavigation::step(items, selection.previewImageURL(), offset)) {
        selection.setPreviewImageURL(next->path);
        selection.setPreviewImageName(next->name);
    }
    // The zoom is reset even when no step was taken, as with a single selected photo.
    m_imageView->resetZoomNow();
}

void QuickLookPreviewView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        closeOverlay();
        break;
    case Qt::Key_Left:
        navigate(-1);
        break;
    case Qt::Key_Right:
        navigate(+1);
        break;
    default:
        // The base handler ignores the key so it goes on to the parent, and returning skips the
        // accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void QuickLookPreviewView::mousePressEvent(QMouseEvent *event)
{
    // Only presses no child accepted arrive here, such as those on the header's empty space or the
    // area's margins; the image view takes its own left presses.
    m_pressedOnBackdrop = event->button() == Qt::LeftButton;
    event->accept();
}

void QuickLookPreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    // Press and release must both be here, with the release still inside, so dragging off the
    // overlay before releasing cancels the close.
    const bool click =
        m_pressedOnBackdrop && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressedOnBackdrop = false;
    if (click)
        closeOverlay();
}

QuickLookPreviewView::Page QuickLookPreviewView::shownPage() const
{
    switch (m_pictures->shownPage()) {
    case PreviewPictureStack::Page::image:
        return Page::image;
    case PreviewPictureStack::Page::failed:
        return Page::failed;
    case PreviewPictureStack::Page::loading:
    // The spinner and any added page both report loading, since this view adds no pages of its
    // own.
    case PreviewPictureStack::Page::other:
        break;
    }
    return Page::loading;
}

void QuickLookPreviewView::refreshContent()
{
    // awaitingLoad holds only after the first show while the loader's currentURL is not yet
    // m_shownURL, as just after resetAndLoad asked for a new path before the loader recorded it;
    // the spinner then shows instead of the failure text.
    m_pictures->showLoaderState(*m_loader, m_shownOnce && m_loader->currentURL() != m_shownURL);
    refreshHeader();
}

void QuickLookPreviewView::refreshHeader()
{
    // The name comes from the selection rather than the loader, so it can change before the new
    // picture has loaded.
    const QString name = m_appState.selectionState().previewImageName();
    m_nameLabel->setText(name);
    m_nameLabel->setVisible(!name.isEmpty());
    const double zoom = m_imageView->zoom().zoom();
    m_percentLabel->setText(PreviewWidgets::percentText(zoom));
    // The percent shows only above 100 %: at 1.0 the label hides, and at 1.5 it reads 150 %.
    m_percentLabel->setVisible(zoom > 1.0);
}
