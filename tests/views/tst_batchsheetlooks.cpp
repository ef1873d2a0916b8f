/*
 * Checks the layout and styling of the resize, metadata and completion batch views and of the
 * template detail view, all on state built by BatchSheetTest. Each test shows a view at a fixed
 * size and pumps events with settle(). It then finds widgets by object name or by exact label text
 * and compares their geometry, fonts and palette colours with the values from Style. Tests that
 * need a long folder use the one init() creates, whose last component is long and runs from
 * "start-" to "-end", so both ends can be checked after middle elision.
 */
#include "batch/MetadataAdjustmentModel.h"
#include "state/AppState.h"
#include "state/SelectionState.h"
#include "support/TestFiles.h"
#include "views/BatchSheetTest.h"
#include "views/batch/BatchCompletionView.h"
#include "views/batch/MetadataAdjustmentView.h"
#include "views/batch/MetadataFieldEditor.h"
#include "views/batch/ResizeView.h"
#include "views/info/LineClampLabel.h"
#include "views/sidebar/ElidedLabel.h"
#include "views/style/TextStyle.h"
#include "views/templates/TemplateDetailView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimeEdit>

namespace {

// Returns the first label whose text equals text exactly, or nullptr when none does.
QLabel *labelNamed(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// Runs several rounds of events, so that layout and update work posted while handling one round
// also runs before a test measures anything.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// How the batch sheets and the template detail pane lay out long folder
// names, and the looks they give warnings, sections and buttons.
class BatchSheetLooksTest : public BatchSheetTest
{
    Q_OBJECT

    QString m_longFolder;

private Q_SLOTS:
    void init()
    {
        makeState();
        // The last component is "start-", 150 x's and "-end", 160 characters in all; the parent
        // adds 60 a's more to the full path.
        m_longFolder = path(QStringLiteral("deep/") + QString(60, u'a') + QStringLiteral("/start-") +
                            QString(150, u'x') + QStringLiteral("-end"));
        // The folder is created, so the chooser hook hands back a path that exists.
        QDir().mkpath(m_longFolder);
    }
    void cleanup() { dropState(); }

    // A long output folder shows its last component on one line, shortened
    // in the middle, and its path on at most two lines, without widening the
    // options column.
    void resizeSheetFolderRow()
    {
        m_state->selectionState().setLeftPaneSelection({FileItem(TestFiles::createFile(path("p.jpg"), "x"))});
        ResizeView view(*m_state);
        view.resize(700, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Replaces the folder dialog with a function that returns the long folder at once.
        view.chooseFolder = [this](const QString &) { return std::optional<QString>(m_longFolder); };
        buttonNamed(&view, "Choose...")->click();
        settle();
        auto *name = view.findChild<ElidedLabel *>(QStringLiteral("folderName"));
        QVERIFY(name);
        // The label holds the full last component; what it paints is shortened in the middle, so
        // both ends still show.
        QCOMPARE(name->text(), QFileInfo(m_longFolder).fileName());
        const QString shown = name->shownText();
        QVERIFY2(shown.contains(u'…') && shown.startsWith(QStringLiteral("start-")) && shown.endsWith("-end"),
                 qPrintable(shown));
        auto *fullPath = view.findChild<LineClampLabel *>(QStringLiteral("folderPath"));
        QVERIFY(fullPath);
        QCOMPARE(fullPath->text(), m_longFolder);
        // At most one line break means the path takes two lines at most, ending in an ellipsis
        // where it is cut.
        QVERIFY(fullPath->shownText().count(u'\n') <= 1);
        QVERIFY(fullPath->shownText().endsWith(u'…'));
        // The row is filled and its Choose button stays inside the column.
        auto *row = view.findChild<QWidget *>(QStringLiteral("folderRow"));
        QVERIFY(row->styleSheet().contains(QStringLiteral("background")));
        QAbstractButton *choose = buttonNamed(&view, "Choose...");
        // Climbs four parents from the folder row to the scroll area that holds the options
        // column.
        auto *scroll = qobject_cast<QScrollArea *>(row->parentWidget()->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // The button's right edge, mapped into the viewport, must not pass the viewport's width.
        QVERIFY(choose->mapTo(scroll->viewport(), QPoint(choose->width(), 0)).x() <= scroll->viewport()->width());
    }

    // The looks of the resize sheet: the preset rows 12 below their title,
    // the options on the control background, the overwrite warning's shape
    // and font, and Stop in the destructive (red) role.
    void resizeSheetLooks()
    {
        m_state->selectionState().setLeftPaneSelection({FileItem(TestFiles::createFile(path("p.jpg"), "x"))});
        ResizeView view(*m_state);
        view.resize(700, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle();
        QLabel *title = labelNamed(&view, "Size Preset");
        QAbstractButton *first = buttonNamed(&view, "4K (3840px)");
        QVERIFY(title && first);
        // The gap from the title's bottom edge to the top of the first preset is 12.
        QCOMPARE(first->mapTo(&view, QPoint(0, 0)).y() - title->mapTo(&view, QPoint(0, title->height())).y(), 12);

        auto *scroll = qobject_cast<QScrollArea *>(title->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // The options column fills its viewport with the Base role, the control background.
        QCOMPARE(scroll->viewport()->backgroundRole(), QPalette::Base);
        QVERIFY(scroll->viewport()->autoFillBackground());

        // Choosing to save into the same folder is what reveals the overwrite warning.
        qobject_cast<QCheckBox *>(buttonNamed(&view, "Save to same folder"))->setChecked(true);
        QLabel *warning = labelNamed(&view, "Files with the same name will be replaced. This cannot be undone.");
        QVERIFY(warning && warning->isVisibleTo(&view));
        QCOMPARE(warning->font().pointSizeF(), Style::font(Style::TextRole::caption).pointSizeF());
        // The warning's parent is the banner, whose style sheet, margins and spacing give it its
        // shape.
        QWidget *banner = warning->parentWidget();
        QVERIFY(banner->styleSheet().contains(QStringLiteral("border-radius: 6px")));
        QCOMPARE(banner->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
        QCOMPARE(banner->layout()->spacing(), 8);

        QAbstractButton *stop = buttonNamed(&view, "Stop");
        QVERIFY(stop);
        // The Stop button's text uses the destructive red.
        QCOMPARE(stop->palette().color(QPalette::ButtonText), QColor(0xff, 0x3b, 0x30));
    }

    // A long output folder in the template pane: one line, middle-shortened,
    // and the row's buttons stay inside the pane.
    void templateDetailOutputFolder()
    {
        // A template with a name and a pattern and all three optional fields empty.
        Template value{QUuid::createUuid(), QStringLiteral("T"), QStringLiteral("{original}"),
                       std::nullopt,        std::nullopt,        std::nullopt};
        TemplateDetailView detail(*m_state, value, [] {});
        detail.resize(480, 700);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        detail.setOutputFolder(m_longFolder);
        settle();
        auto *name = detail.findChild<ElidedLabel *>(QStringLiteral("outputFolderName"));
        QVERIFY(name);
        QVERIFY2(name->shownText().contains(u'…') && name->shownText().endsWith("-end"), qPrintable(name->shownText()));
        QAbstractButton *choose = buttonNamed(&detail, "Choose...");
        // The Choose button's right edge stays within the detail pane's width.
        QVERIFY(choose->mapTo(&detail, QPoint(choose->width(), 0)).x() <= detail.width());
    }

    // The looks of the metadata sheet: the tool banner's shape and its
    // symbol at title-2 size, the options column on the control background,
    // the date cards' bodies spaced 8, Stop in red, and the summary's fonts.
    void metadataSheetLooks()
    {
        m_state->selectionState().setLeftPaneSelection({FileItem(TestFiles::createFile(path("p.jpg"), "x"))});
        MetadataAdjustmentView view(*m_state);
        view.resize(760, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle();

        // The banner shown when ExifTool is not found; its title's parent is the banner frame.
        QLabel *toolTitle = labelNamed(&view, "ExifTool Not Found");
        QVERIFY(toolTitle);
        QWidget *banner = toolTitle->parentWidget();
        QVERIFY(banner->styleSheet().contains(QStringLiteral("border-radius: 10px")));
        QCOMPARE(banner->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
        QCOMPARE(banner->layout()->spacing(), 12);
        // The symbol's width must equal the line height of the title-2 font.
        const int title2 = QFontMetrics(Style::font(Style::TextRole::title2)).height();
        QLabel *symbol = nullptr;
        // The last label in the banner that has a pixmap is taken as the symbol.
        for (QLabel *candidate : banner->findChildren<QLabel *>())
            if (!candidate->pixmap().isNull())
                symbol = candidate;
        QVERIFY(symbol);
        QCOMPARE(symbol->width(), title2);

        auto *scroll = qobject_cast<QScrollArea *>(banner->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QCOMPARE(scroll->viewport()->backgroundRole(), QPalette::Base);
        QVERIFY(scroll->viewport()->autoFillBackground());

        QLabel *summary = labelNamed(&view, "No changes to apply");
        QVERIFY(summary);
        QCOMPARE(summary->font().pointSizeF(), Style::font(Style::TextRole::subheadline).pointSizeF());
        QCOMPARE(summary->palette().color(QPalette::WindowText), Style::color(Style::ColorRole::tertiary));
        // A date card's body: its parts 8 apart, 12 below the divider.
        view.model().setModeOn(MetadataAdjustmentModel::DateMode::setDateAndTime, true);
        settle();
        QWidget *time = nullptr;
        for (QWidget *candidate : view.findChildren<QTimeEdit *>())
            if (candidate->isVisibleTo(&view))
                time = candidate;
        QVERIFY(time);
        QCOMPARE(time->parentWidget()->layout()->spacing(), 8);
        // Walks up from the time editor to the card named optionCard, or to null if no ancestor
        // has that name.
        QWidget *card = time;
        while (card && card->objectName() != QStringLiteral("optionCard"))
            card = card->parentWidget();
        QVERIFY(card);
        QFrame *line = nullptr;
        // The card's divider is its visible horizontal line.
        for (QFrame *frame : card->findChildren<QFrame *>())
            if (frame->frameShape() == QFrame::HLine && frame->isVisibleTo(card))
                line = frame;
        QVERIFY(line);
        // The time editor's container starts 12 below the divider's bottom edge.
        QCOMPARE(time->parentWidget()->mapTo(card, QPoint(0, 0)).y() - line->mapTo(card, QPoint(0, line->height())).y(),
                 12);

        // Editing one field gives the one-field summary, and the date mode adds a line that starts
        // with "Set to: ".
        view.model().setFieldEdit(QStringLiteral("IPTC:Keywords"), QStringLiteral("k"));
        settle();
        QLabel *fields = labelNamed(&view, "1 field will be updated");
        QLabel *date = nullptr;
        for (QLabel *candidate : view.findChildren<QLabel *>())
            if (candidate->text().startsWith(QStringLiteral("Set to: ")))
                date = candidate;
        QVERIFY(fields && date);
        QCOMPARE(fields->font().pointSizeF(), Style::font(Style::TextRole::subheadline).pointSizeF());
        QCOMPARE(date->font().pointSizeF(), Style::font(Style::TextRole::caption).pointSizeF());
        QCOMPARE(date->palette().color(QPalette::WindowText), Style::color(Style::ColorRole::secondary));

        QAbstractButton *stop = buttonNamed(&view, "Stop");
        QVERIFY(stop);
        QCOMPARE(stop->palette().color(QPalette::ButtonText), QColor(0xff, 0x3b, 0x30));
    }

    // A field editor's label row: the label and the sample's current value
    // share their first baseline, and a long current value uses the width
    // the row has, cut in the middle.
    void fieldEditorLabelRow()
    {
        // The value is 410 characters: "start ", 400 v's and " end".
        const QString value = QStringLiteral("start ") + QString(400, u'v') + QStringLiteral(" end");
        MetadataFieldEditor editor({QStringLiteral("IPTC:Caption-Abstract"), QStringLiteral("Caption"), QString()},
                                   QString(), value);
        editor.resize(700, 80);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        settle();
        QLabel *title = labelNamed(&editor, "Caption");
        auto *current = editor.findChild<ElidedLabel *>();
        QVERIFY(title && current);
        QCOMPARE(current->text(), value);
        const QString shown = current->shownText();
        QVERIFY(shown.startsWith(QStringLiteral("start ")) && shown.endsWith(QStringLiteral(" end")));
        // More than 400 pixels of shown text means the label uses the row's width rather than a
        // narrow fixed one.
        QVERIFY(current->fontMetrics().horizontalAdvance(shown) > 400);
        // Baselines: each text's top plus its ascent, as painted.
        const int titleBaseline = title->mapTo(&editor, QPoint(0, 0)).y() +
                                  (title->height() - title->fontMetrics().height()) / 2 + title->fontMetrics().ascent();
        const int currentBaseline = current->mapTo(&editor, QPoint(0, 0)).y() +
                                    (current->height() - current->fontMetrics().height()) / 2 +
                                    current->fontMetrics().ascent();
        // One pixel of difference is allowed, for rounding in the halving.
        QVERIFY2(qAbs(titleBaseline - currentBaseline) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(titleBaseline).arg(currentBaseline)));
    }

    // The completion face of the resize and metadata sheets: a failure names
    // itself in the title and counts its files in red beside those done.
    void completionFaces_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("counts");
        QTest::newRow("all done") << 3 << 0 << "Resize Complete" << QStringList{"3 resized"};
        QTest::newRow("some failed") << 3 << 2 << "Completed with Errors" << QStringList{"3 resized", "2 failed"};
        QTest::newRow("all failed") << 0 << 1 << "Completed with Errors" << QStringList{"0 resized", "1 failed"};
    }
    void completionFaces()
    {
        QFETCH(int, done);
        QFETCH(int, failed);
        QFETCH(QString, title);
        QFETCH(QStringList, counts);
        // The view is given a title, the noun for finished files, and the two counts; the expected
        // rows show the title changing to "Completed with Errors" once any file fails.
        BatchCompletionView face(QStringLiteral("Resize Complete"), QStringLiteral("resized"), done, failed);
        QStringList texts;
        QLabel *failedLabel = nullptr;
        for (QLabel *label : face.findChildren<QLabel *>()) {
            // Labels with no text, such as icons, are skipped.
            if (label->text().isEmpty())
                continue;
            texts.append(label->text());
            if (label->text().endsWith(QLatin1String(" failed")))
                failedLabel = label;
        }
        QVERIFY2(texts.contains(title), qPrintable(texts.join(u'|')));
        for (const QString &count : counts)
            QVERIFY2(texts.contains(count), qPrintable(texts.join(u'|')));
        // A failed count is shown only when at least one file failed, and then in red.
        QCOMPARE(failedLabel != nullptr, failed > 0);
        if (failedLabel)
            QCOMPARE(failedLabel->palette().color(QPalette::WindowText), QColor(255, 59, 48));
    }
};

QTEST_MAIN(BatchSheetLooksTest)
#include "tst_batchsheetlooks.moc"
