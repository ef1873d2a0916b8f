#pragma once

#include <QWidget>

class ExifToolService;
class FileInfoModel;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The "All Metadata" block of the information sheet: every exiftool tag of
// the file in collapsible groups, an edit button on each tag that may be
// changed (the "Edit Field" dialog), a refresh button and the button that
// opens "Edit All Metadata". It never reads tags itself: the sheet's model
// does, and is asked to read again after each write.
class ExifMetadataSection : public QWidget
{
    Q_OBJECT
public:
    ExifMetadataSection(FileInfoModel &model, ExifToolService &exifTool, QWidget *parent = nullptr);

    // Which groups are open is kept by the model.
    void setGroupExpanded(const QString &group, bool expanded);
    // Opens the "Edit Field" dialog for a full key and its current text.
    void editField(const QString &fullKey, const QString &value);
    void openEditAll();

    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *editAllButton() const { return m_editAll; }
    QLabel *errorLabel() const { return m_error; }

private:
    void rebuild();

    FileInfoModel &m_model;
    ExifToolService &m_exifTool;
    QWidget *m_busy = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_editAll = nullptr;
    QLabel *m_error = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
};
