#pragma once

#include "models/AppUpdate.h"

#include <QDialog>

#include <functional>

class QPushButton;

// The sheet that offers a newer version: its number, its release notes (plain
// text, cut at 120 points) and "Later" / "Download". Both buttons, Escape and
// Return end in `onDismiss`; Download first opens the link in the browser.
class UpdateAvailableView : public QDialog
{
    Q_OBJECT
public:
    static constexpr int fixedWidth = 360;
    static constexpr int notesMaximumHeight = 120;

    UpdateAvailableView(const AppUpdate &update, std::function<void()> onDismiss, QWidget *parent = nullptr);

    // Opens the download link when it is a valid https address; closes the sheet in every case.
    void openDownload();
    // Where Download sends the browser (replaceable for tests).
    std::function<bool(const QUrl &)> openURL;

    QPushButton *laterButton() const { return m_later; }
    QPushButton *downloadButton() const { return m_download; }

    void reject() override;

private:
    void dismiss();

    AppUpdate m_update;
    std::function<void()> m_onDismiss;
    QPushButton *m_later = nullptr;
    QPushButton *m_download = nullptr;
    bool m_dismissed = false;
};
