#pragma once

#include "models/DisplayItem.h"

#include <QObject>
#include <QVariant>

class ExplorerPaneState;

// A pane's answer to the two notifications that ask for the information
// sheet: "getInfo" (the active pane shows its first selected item, which may
// be a folder) and "showFileInfo" (the active pane shows the posted file item,
// but only while that file is selected in it). The pane view presents the
// sheet on `fileInfoRequested`.
class InfoSheetRequests : public QObject
{
    Q_OBJECT
public:
    explicit InfoSheetRequests(ExplorerPaneState &state, QObject *parent = nullptr);

    void handleGetInfoNotification();
    void handleShowFileInfoNotification(const QVariant &object);

Q_SIGNALS:
    void fileInfoRequested(const DisplayItem &item);

private:
    ExplorerPaneState &m_state;
};
