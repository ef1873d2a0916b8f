#include "views/explorer/PathBreadcrumb.h"

#include "views/explorer/ExplorerIcons.h"
#include "views/explorer/ItemText.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

PathBreadcrumb::PathBreadcrumb(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QStringList PathBreadcrumb::pathComponents(const QString &path)
{
    QStringList components;
    QString current = QDir::cleanPath(path);
    // Stops at the root, and also at a path whose parent is itself (a relative
    // or empty path never reaches "/").
    while (!current.isEmpty() && current != QStringLiteral("/")) {
        components.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current || parent == QStringLiteral("."))
            break;
        current = parent;
    }
    if (components.size() > maximumComponents)
        components = components.mid(components.size() - maximumComponents);
    return components;
}

void PathBreadcrumb::setPath(const QString &path)
{
    m_path = path;
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList components = pathComponents(path);
    const int chevronSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (i > 0) {
            auto *chevron = new QLabel(this);
            chevron->setPixmap(ExplorerIcons::chevronRight().pixmap(chevronSize * 3 / 4));
            m_layout->addWidget(chevron);
        }
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        // A button's text treats "&" as a shortcut marker; names are shown as they are.
        QString title = ItemText::displayable(QFileInfo(components[i]).fileName());
        button->setText(title.replace(u'&', QStringLiteral("&&")));
        const QString folder = components[i];
        connect(button, &QToolButton::clicked, this, [this, folder] { Q_EMIT navigateRequested(folder); });
        m_layout->addWidget(button);
    }
}
