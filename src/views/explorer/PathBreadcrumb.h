#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;

// The clickable chain of a folder's ancestors in a pane's header: one flat
// button per folder from the top down (at most the last four, the root never),
// a chevron between them; a click asks to show that folder.
//
// The chain never widens its pane: when it does not fit the width it is
// given, its leading folders give way to "…" (the folder itself stays, its
// name elided when even it alone is too long).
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

    // The folder buttons, root side first, and how many leading ones are
    // left out for want of width.
    QList<class QToolButton *> buttons() const { return m_buttons; }
    int hiddenCount() const { return m_hiddenCount; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    void navigateRequested(const QString &folder);

private:
    // Shows as many trailing folders as fit the width.
    void fitToWidth();

    QHBoxLayout *m_layout = nullptr;
    QString m_path;
    class QLabel *m_ellipsis = nullptr;
    QList<QToolButton *> m_buttons;
    QList<QWidget *> m_chevrons; // m_chevrons[i] stands before m_buttons[i + 1]
    QStringList m_titles;
    int m_hiddenCount = 0;
};
