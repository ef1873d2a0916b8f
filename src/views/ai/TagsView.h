#pragma once

#include <QStringList>
#include <QWidget>

class TagChip;

// The keywords of an analysis as chips that wrap onto new lines, in their
// stored order; a repeated keyword gets a chip of its own.
class TagsView : public QWidget
{
    Q_OBJECT
public:
    explicit TagsView(const QStringList &tags, QWidget *parent = nullptr);

    QList<TagChip *> chips() const;

    // The most chips shown, and the longest text of one; a last chip counts
    // the keywords left out.
    static constexpr qsizetype kShownTags = 60;
    static constexpr qsizetype kShownTagLength = 1000;
};
