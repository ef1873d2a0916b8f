#include "views/ai/TagsView.h"

#include "views/ai/TagChip.h"
#include "views/layout/FlowLayout.h"

TagsView::TagsView(const QStringList &tags, QWidget *parent) : QWidget(parent)
{
    auto *flow = new FlowLayout(6, this);
    flow->setContentsMargins(0, 0, 0, 0);
    // A chip is a label laid out whole: the answer's keywords are shown up
    // to a bound, each cut to a bounded length.
    for (const QString &tag : tags.mid(0, kShownTags)) {
        QString text = tag;
        if (text.size() > kShownTagLength) {
            qsizetype end = kShownTagLength;
            if (text.at(end - 1).isHighSurrogate())
                --end;
            text = text.left(end) + QChar(0x2026);
        }
        flow->addWidget(new TagChip(text, this));
    }
    if (tags.size() > kShownTags)
        flow->addWidget(new TagChip(QStringLiteral("+%1 more").arg(tags.size() - kShownTags), this));
}

QList<TagChip *> TagsView::chips() const
{
    return findChildren<TagChip *>(QString(), Qt::FindDirectChildrenOnly);
}
