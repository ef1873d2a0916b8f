#pragma once

#include "models/AnalysisResult.h"
#include "models/FileItem.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class TagsView;

// The AI card of the information sheet: the image's analysis (description,
// keywords, model and date) with "Re-analyze", or an invitation to analyse it.
// It holds no state and starts no work: the sheet rebuilds it when the file,
// the analysis or the running flag change, and both buttons only call
// `onAnalyze`.
class AIAnalysisSection : public QWidget
{
    Q_OBJECT
public:
    AIAnalysisSection(const FileItem &fileItem, const std::optional<AnalysisResult> &analysis, bool isAnalysisEnabled,
                      bool isAnalyzing, std::function<void()> onAnalyze, QWidget *parent = nullptr);

    // The visible button: "Re-analyze" with an analysis, else "Analyze with AI".
    QPushButton *analyzeButton() const { return m_button; }
    QWidget *progressIndicator() const { return m_indicator; }
    QLabel *descriptionLabel() const { return m_description; }
    TagsView *tagsView() const { return m_tags; }
    QLabel *dateLabel() const { return m_date; }
    // "Show All" under a description too long to show whole; none otherwise.
    QPushButton *showAllButton() const { return m_showAll; }

    // The most of a description the card shows: characters and line breaks.
    static constexpr qsizetype kShownDescriptionLength = 2000;
    static constexpr qsizetype kShownDescriptionLines = 30;
    // The viewer of the whole text breaks lines longer than this.
    static constexpr qsizetype kViewerLineLength = 1000;

    // The analysis time in the user's locale: medium date, short time.
    static QString timestampText(const QDateTime &timestamp);

    // The part of a description the card shows ("…" ends a cut one), and
    // the whole broken into lines the viewer lays out one screen at a time.
    static QString shownDescription(const QString &description);
    static QString viewerText(const QString &description);

private:
    void showFullDescription(const QString &description);
    void buildAnalysis(QWidget *box, const AnalysisResult &analysis);
    void buildInvitation(QWidget *box);

    QPushButton *m_button = nullptr;
    QWidget *m_indicator = nullptr;
    QLabel *m_description = nullptr;
    TagsView *m_tags = nullptr;
    QLabel *m_date = nullptr;
    QPushButton *m_showAll = nullptr;
};
