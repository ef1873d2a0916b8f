/*
 * Builds the "File Info" dialog for one display item around a FileInfoModel it creates, then
 * updates parts of it as the model signals. build lays out a fixed header and a scrolling column
 * holding the header card, General and Path. Image fact sections, the all-metadata section and the
 * AI card are inserted later, each before whichever later block exists, so the order stays image
 * facts, all metadata, AI card, Path. Loading starts on first show. Alerts open without blocking
 * and pass the choice to the model or the main window.
 */
#include "views/info/FileInfoView.h"

#include "metadata/FileInfoModel.h"
#include "metadata/FileInfoText.h"
#include "platform/DateFormat.h"
#include "platform/WorkspaceActions.h"
#include "state/AppState.h"
#include "views/MainWindow.h"
#include "views/ai/AIAnalysisSection.h"
#include "views/info/ExifMetadataSection.h"
#include "views/info/InfoSection.h"
#include "views/info/LineClampLabel.h"
#include "views/info/RoundedBox.h"
#include "views/info/SheetParts.h"
#include "views/style/ColorStyle.h"
#include "views/style/Symbols.h"
#include "views/style/TextStyle.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int pictureSide = 120;
constexpr int symbolSize = 56;

// A single item that is a directory gets the folder symbol. Anything else, a pair included, takes
// the symbol of its primary file's type.
QString symbolFor(const DisplayItem &item)
{
    if (const FileItem *single = item.singleItem(); single && single->isDirectory)
        return QStringLiteral("folder.fill");
    return fileTypeSymbol(item.primaryFile().fileType);
}

// The thumbnail scaled to fit 120 by 120, its corners rounded by 8.
QPixmap roundedThumbnail(const QImage &image, qreal ratio)
{
    // The 120 × 120 box is scaled by the device pixel ratio so the pixmap holds physical pixels.
    // For example, a 4000 × 3000 image at ratio 2 fits 240 × 240 as 240 × 180, and
    // setDevicePixelRatio below makes it draw as 120 × 90.
    const QSize fitted = image.size().scaled(QSize(pictureSide, pictureSide) * ratio, Qt::KeepAspectRatio);
    QPixmap result(fitted);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The corner radius is scaled too, so the corners measure 8 logical pixels at any ratio.
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(fitted)), 8 * ratio, 8 * ratio);
    painter.setClipPath(clip);
    painter.drawImage(QRect(QPoint(0, 0), fitted), image);
    painter.end();
    result.setDevicePixelRatio(ratio);
    return result;
}

// The application's own services behind the sheet.
FileInfoServices servicesOf(AppState &appState)
{
    FileInfoServices services;
    // The lambdas hold appState by reference, so these services are usable only while appState
    // lives.
    services.thumbnail = [&appState](const QString &path) { return appState.thumbnailService().thumbnail(path); };
    services.metadata = [&appState](const QString &path) { return appState.metadataService().metadata(path); };
    services.exifTool = &appState.exifToolService();
    services.analysis = &appState.analysisGateway();
    return services;
}

} // namespace

FileInfoView::FileInfoView(AppState &appState, const DisplayItem &item, QWidget *parent)
    : FileInfoView(item, servicesOf(appState), parent)
{
}

FileInfoView::FileInfoView(const DisplayItem &item, const FileInfoServices &services, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fileInfoSheet"));
    // The model is a child of this dialog, so closing the sheet destroys the model along with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("File Info"));
    resize(SheetParts::sheetSize(parent, QSize(520, 720)));
    // m_exifTool may be null. updateAllMetadata then never adds the exiftool section.
    m_exifTool = services.exifTool;
    // build reads the model's item and image state, so the model is created first. The connections
    // come after build, so their handlers find the widgets in place.
    m_model = new FileInfoModel(item, services, this);
    build();
    connect(m_model, &FileInfoModel::thumbnailChanged, this, &FileInfoView::updatePicture);
    connect(m_model, &FileInfoModel::metadataChanged, this, &FileInfoView::rebuildImageFacts);
    connect(m_model, &FileInfoModel::exifToolAvailableChanged, this, &FileInfoView::updateAllMetadata);
    connect(m_model, &FileInfoModel::overrideConfirmationRequested, this, &FileInfoView::askToOverride);
    connect(m_model, &FileInfoModel::setupRequired, this, &FileInfoView::showSetupRequired);
    connect(m_model, &FileInfoModel::analysisChanged, this, &FileInfoView::updateAICard);
    connect(m_model, &FileInfoModel::analyzingChanged, this, &FileInfoView::updateAICard);
    // One direct call shows the card for analysis the model already holds, without waiting for a
    // signal.
    updateAICard();
}

void FileInfoView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_loaded makes loadData run on the first show only, not each time the dialog is shown again.
    // Loads that answer at once then find every widget built.
    if (!m_loaded) {
        m_loaded = true;
        m_model->loadData();
    }
}

InfoSection *FileInfoView::section(const QString &title) const
{
    // findChildren searches the whole tree, so sections nested in the scroll content are found
    // too. The first match by title wins; without one, the result is null.
    for (InfoSection *candidate : findChildren<InfoSection *>()) {
        if (candidate->title() == title)
            return candidate;
    }
    return nullptr;
}

void FileInfoView::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(12);
    QLabel *title = SheetParts::label(QStringLiteral("File Info"), int(Style::TextRole::title2), false, this);
    title->setFont(Style::font(Style::TextRole::title2, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    QToolButton *close = SheetParts::iconButton(
        SheetParts::icon(QStringLiteral("xmark.circle.fill"), style()->standardIcon(QStyle::SP_TitleBarCloseButton)),
        QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIconSize(QSize(22, 22));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(SheetParts::divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A scroll bar that is always shown keeps the content width fixed when added sections push the
    // column past the viewport.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    buildHeaderCard(column);
    buildGeneral(column);
    // m_column is set, and buildPath runs, before the image facts, because rebuildImageFacts
    // inserts through m_column with m_pathBlock as its anchor.
    m_column = column;
    buildPath(column);
    if (m_model->isImageItem())
        rebuildImageFacts();
    // The stretch goes last so the sections stay at the top. Later inserts go before existing
    // blocks and therefore before the stretch.
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
}

void FileInfoView::buildHeaderCard(QVBoxLayout *column)
{
    const DisplayItem &item = m_model->item();
    auto *card = new RoundedBox(RoundedBox::Fill::control, 12, this);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(20);
    m_picture = new QLabel(card);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setFixedSize(pictureSide, pictureSide);
    m_picture->setAlignment(Qt::AlignCenter);
    row->addWidget(m_picture, 0, Qt::AlignTop);
    // m_picture must exist before this call. Until a thumbnail arrives, it shows the symbol
    // fallback.
    updatePicture();

    auto *text = new QVBoxLayout;
    text->setSpacing(8);
    // At most two lines from the top; a longer name is cut at the second line's end.
    m_name = new LineClampLabel(item.displayName(), 2, card);
    m_name->setObjectName(QStringLiteral("displayName"));
    m_name->setFont(Style::font(Style::TextRole::title3, QFont::DemiBold));
    text->addWidget(m_name);
    // Only a pair gets the extra symbol-and-text line under the name.
    if (item.isPair()) {
        auto *pairRow = new QHBoxLayout;
        pairRow->setSpacing(4);
        auto *pairIcon = new QLabel(card);
        pairIcon->setObjectName(QStringLiteral("pairSymbol"));
        pairIcon->setPixmap(
            Style::symbolIcon(QStringLiteral("square.stack.3d.up.fill"), Style::color(Style::ColorRole::secondary))
                .pixmap(12, 12));
        pairRow->addWidget(pairIcon);
        QLabel *pairText =
            SheetParts::label(QStringLiteral("RAW + Photo Pair"), int(Style::TextRole::caption), true, card);
        pairText->setObjectName(QStringLiteral("pairLabel"));
        pairRow->addWidget(pairText);
        pairRow->addStretch(1);
        text->addLayout(pairRow);
    }
    auto *badgeBox = new RoundedBox(RoundedBox::Fill::control, 4, card);
    badgeBox->setObjectName(QStringLiteral("typeBadgeBox"));
    auto *badgeLayout = new QHBoxLayout(badgeBox);
    badgeLayout->setContentsMargins(8, 4, 8, 4);
    // The badge text comes from the primary file's type alone, so a pair shows one badge.
    m_badge = SheetParts::label(FileInfoText::typeBadgeText(item.primaryFile().fileType), int(Style::TextRole::caption),
                                false, badgeBox);
    m_badge->setObjectName(QStringLiteral("typeBadge"));
    m_badge->setFont(Style::font(Style::TextRole::caption, QFont::Medium));
    badgeLayout->addWidget(m_badge);
    text->addWidget(badgeBox, 0, Qt::AlignLeft);
    text->addStretch(1);
    row->addLayout(text, 1);
    column->addWidget(card);
}

void FileInfoView::updatePicture()
{
    const qreal ratio = devicePixelRatioF();
    // A missing thumbnail and a null image both fall through to the symbol picture.
    if (m_model->thumbnail() && !m_model->thumbnail()->isNull()) {
        m_picture->setPixmap(roundedThumbnail(*m_model->thumbnail(), ratio));
        // setGraphicsEffect deletes any effect already set, so repeated thumbnail updates do not
        // pile up shadows.
        auto *shadow = new QGraphicsDropShadowEffect(m_picture);
        shadow->setColor(QColor(0, 0, 0, 26));
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        m_picture->setGraphicsEffect(shadow);
        return;
    }
    const DisplayItem &item = m_model->item();
    const QString symbol = symbolFor(item);
    // Folders are tinted blue and everything else secondary. When the symbol set has no icon, the
    // style's standard folder or file icon stands in.
    const bool blueFolder = item.singleItem() && item.singleItem()->isDirectory;
    const QColor tint = blueFolder ? Style::color(Style::ColorRole::blue) : Style::color(Style::ColorRole::secondary);
    QIcon icon = Style::symbolIcon(symbol, tint);
    if (icon.isNull())
        icon = style()->standardIcon(blueFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    m_picture->setPixmap(icon.pixmap(QSize(symbolSize, symbolSize)));
}

void FileInfoView::buildGeneral(QVBoxLayout *column)
{
    const DisplayItem &item = m_model->item();
    auto *general = new InfoSection(QStringLiteral("General"), this);
    // A pair lists one "File" row for each of its files before the shared rows.
    if (item.isPair()) {
        for (const FileItem &file : item.files())
            general->addRow(QStringLiteral("File"), file.name);
    }
    general->addRow(QStringLiteral("Kind"), FileInfoText::kindText(item));
    general->addRow(QStringLiteral("Size"), FileInfoText::sizeText(item));
    general->addRow(QStringLiteral("Location"), FileInfoText::locationText(item));
    general->addRow(QStringLiteral("Created"), FileInfoText::fileDateText(item));
    // The modified date is taken from the primary file only.
    general->addRow(QStringLiteral("Modified"), DateFormat::fileDate(item.primaryFile().modificationDate));
    column->addWidget(general);
}

void FileInfoView::rebuildImageFacts()
{
    // Non-image items never get image sections, so metadata changes are ignored for them.
    if (!m_model->isImageItem())
        return;
    // The image block's sections sit directly in the sheet's column (before
    // the all-metadata section and the path), so wrapped rows get their
    // full height.
    for (QWidget *old : std::as_const(m_imageFacts)) {
        // Old sections leave the layout before any insert, so the anchor indexes below count only
        // the blocks that remain. The sections themselves are hidden and deleted later.
        m_column->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_imageFacts.clear();
    // Each section goes just before the first later block that exists: the all-metadata section,
    // else the AI card, else Path. Sections added in turn keep their order, for example Image,
    // Camera, Exposure.
    auto addSection = [this](InfoSection *section) {
        m_column->insertWidget(m_column->indexOf(m_allMetadata ? static_cast<QWidget *>(m_allMetadata)
                                                 : m_aiCard    ? static_cast<QWidget *>(m_aiCard)
                                                               : m_pathBlock),
                               section);
        m_imageFacts.append(section);
    };
    auto *image = new InfoSection(QStringLiteral("Image Information"), m_content);
    addSection(image);
    const std::optional<FileMetadata> &metadata = m_model->metadata();
    // While loading, only Image Information shows, with a spinner row. A later metadata change
    // rebuilds every section from scratch.
    if (m_model->isLoadingMetadata()) {
        auto *loading = new QWidget(image);
        auto *loadingLayout = new QHBoxLayout(loading);
        loadingLayout->setContentsMargins(0, 0, 0, 0);
        loadingLayout->addWidget(SheetParts::spinner(loading));
        loadingLayout->addWidget(
            SheetParts::label(QStringLiteral("Loading metadata..."), int(Style::TextRole::body), true, loading));
        loadingLayout->addStretch(1);
        image->addWidget(loading);
        return;
    }
    // With loading over and no metadata, one caption takes the place of every image row and
    // section.
    if (!metadata) {
        image->addWidget(SheetParts::label(QStringLiteral("No image metadata available"), int(Style::TextRole::caption),
                                           true, image));
        return;
    }
    // Each row is added only when its field is present, and Dimensions only when its text is
    // non-empty.
    if (const QString dimensions = FileInfoText::dimensionsText(*metadata); !dimensions.isEmpty())
        image->addRow(QStringLiteral("Dimensions"), dimensions);
    if (metadata->dateTaken)
        image->addRow(QStringLiteral("Date Taken"), FileInfoText::dateTakenText(*metadata));
    // Camera and Exposure sections exist only when the text helpers report facts for them. Inside,
    // each row still depends on its own field.
    if (FileInfoText::hasCameraFacts(*metadata)) {
        auto *camera = new InfoSection(QStringLiteral("Camera Information"), m_content);
        if (metadata->cameraMake)
            camera->addRow(QStringLiteral("Make"), *metadata->cameraMake);
        if (metadata->cameraModel)
            camera->addRow(QStringLiteral("Model"), *metadata->cameraModel);
        addSection(camera);
    }
    if (FileInfoText::hasExposureFacts(*metadata)) {
        auto *exposure = new InfoSection(QStringLiteral("Exposure"), m_content);
        if (metadata->iso)
            exposure->addRow(QStringLiteral("ISO"), QString::number(*metadata->iso));
        if (metadata->aperture)
            exposure->addRow(QStringLiteral("Aperture"), FileInfoText::apertureText(*metadata->aperture));
        if (metadata->shutterSpeed)
            exposure->addRow(QStringLiteral("Shutter Speed"), *metadata->shutterSpeed);
        if (metadata->focalLength)
            exposure->addRow(QStringLiteral("Focal Length"), FileInfoText::focalLengthText(*metadata->focalLength));
        addSection(exposure);
    }
}

void FileInfoView::updateAllMetadata()
{
    // The section is added at most once, since m_allMetadata stops any repeat. It also needs
    // exiftool reported available, a service pointer and an image item.
    if (m_allMetadata || !m_model->exifToolAvailable() || !m_exifTool || !m_model->isImageItem())
        return;
    m_allMetadata = new ExifMetadataSection(*m_model, *m_exifTool, m_content);
    // The AI card, when there is one, stays after it.
    m_column->insertWidget(m_column->indexOf(m_aiCard ? static_cast<QWidget *>(m_aiCard) : m_pathBlock), m_allMetadata);
}

void FileInfoView::updateAICard()
{
    // The card stands for image files only, and only where analysis exists.
    if (!m_model->hasAnalysis() || !m_model->isImageItem())
        return;
    // The card has no state of its own: it is built anew from the model.
    auto *card = new AIAnalysisSection(
        m_model->primaryFile(), m_model->aiAnalysis(), true, m_model->isAnalyzing(),
        [model = QPointer<FileInfoModel>(m_model)] {
            // A QPointer is captured because the card's callback may run after the model is gone;
            // a click then does nothing.
            if (model)
                model->requestAnalysis();
        },
        m_content);
    if (m_aiCard) {
        // The layout hands back the item that held the old card; it is ours.
        delete m_column->replaceWidget(m_aiCard, card);
        // The old card is already out of the layout. It is hidden at once and destroyed on the
        // event loop.
        m_aiCard->hide();
        m_aiCard->deleteLater();
    } else {
        // The first card goes just before the Path block, after any image facts or all-metadata
        // section.
        m_column->insertWidget(m_column->indexOf(m_pathBlock), card);
    }
    m_aiCard = card;
}

void FileInfoView::buildPath(QVBoxLayout *column)
{
    // The button lambdas below each capture their own copy of this item.
    const DisplayItem item = m_model->item();
    // A titled section like "General": the path and its two buttons in a box.
    auto *section = new InfoSection(QStringLiteral("Path"), m_content);
    m_pathBlock = section;
    auto *path = new QWidget(section);
    auto *layout = new QVBoxLayout(path);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *text = SheetParts::label(item.primaryFile().path, int(Style::TextRole::caption), true, path);
    text->setObjectName(QStringLiteral("pathText"));
    // The system's fixed-width font is set to the caption's point size, so the path matches the
    // caption size in a monospaced face.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(text->font().pointSizeF());
    text->setFont(mono);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(QStringLiteral("Copy Path"), path);
    copy->setToolTip(QStringLiteral("Copy file path to clipboard"));
    // Without auto-default, neither button becomes the dialog's default when focused, so Enter
    // does not copy or reveal.
    copy->setAutoDefault(false);
    auto *reveal = new QPushButton(QStringLiteral("Show in File Manager"), path);
    reveal->setToolTip(QStringLiteral("Reveal file in File Manager"));
    reveal->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [item] { copyPathToPasteboard(item); });
    connect(reveal, &QPushButton::clicked, this, [item] { revealInFileManager(item); });
    buttons->addWidget(copy);
    buttons->addWidget(reveal);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    section->addWidget(path);
    column->addWidget(section);
}

void FileInfoView::askToOverride()
{
    auto *alert = new QMessageBox(QMessageBox::Question, QStringLiteral("Override Existing Analysis?"),
                                  QStringLiteral("This image already has AI analysis. Do you want to override it "
                                                 "with a new analysis?"),
                                  QMessageBox::NoButton, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // PlainText keeps the message from being read as rich text.
    alert->setTextFormat(Qt::PlainText);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *override = alert->addButton(QStringLiteral("Override"), QMessageBox::AcceptRole);
    // Only Override reaches the model; Cancel simply closes the box.
    connect(override, &QPushButton::clicked, m_model, &FileInfoModel::confirmOverride);
    alert->open();
}

void FileInfoView::showSetupRequired(const QString &message)
{
    auto *alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Setup Required"), message,
                                  QMessageBox::NoButton, this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *settings = alert->addButton(QStringLiteral("Open Settings"), QMessageBox::AcceptRole);
    connect(settings, &QPushButton::clicked, this, [this] {
        // The walk checks the window of each ancestor in turn, and the first MainWindow found
        // opens settings. With no MainWindow above the sheet, the click only closes the alert.
        for (QWidget *candidate = parentWidget(); candidate; candidate = candidate->parentWidget()) {
            if (auto *main = qobject_cast<MainWindow *>(candidate->window())) {
                main->showSettings();
                return;
            }
        }
    });
    alert->open();
}
