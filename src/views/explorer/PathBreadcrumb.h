#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;

// The clickable chain of a folder's ancestors in a pane's header: one flat
// button per folder from the top down (at most the last four, the root never),
// a chevron between them; a click asks to show that folder.
class PathBreadcrumb : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumComponents = 4;

    explicit PathBreadcrumb(QWidget *parent = nullptr);

    // The folders shown for `path`, root side first: the folder and its
    // ancestors up to (not including) "/", only the deepest four of five or more.
    static QStringList pathComponents(const QString &path);

    void setPath(const QString &path);
    QString path() const { return m_path; }

Q_SIGNALS:
    void navigateRequested(const QString &folder);

private:
    QHBoxLayout *m_layout = nullptr;
    QString m_path;
};
