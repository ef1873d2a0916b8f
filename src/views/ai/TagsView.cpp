#include "views/ai/TagsView.h"

#include "views/ai/TagChip.h"
#include "views/layout/FlowLayout.h"

TagsView::TagsView(const QStringList &tags, QWidget *parent) : QWidget(parent)
{
    auto *flow = new FlowLayout(6, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &tag : tags)
        flow->addWidget(new TagChip(tag, this));
}

QList<TagChip *> TagsView::chips() const
{
    return findChildren<TagChip *>(QString(), Qt::FindDirectChildrenOnly);
}
