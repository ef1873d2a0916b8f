#pragma once

#include <QDialog>

class ExifToolService;
class FileInfoModel;
class MetadataEditorModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The "Edit All Metadata" sheet: one field per exiftool tag, grouped as in
// the all-metadata section, a search, read-only tags shown but locked, and
// one "Save Changes" that writes every changed tag. A save runs to its end
// even when the sheet is closed meanwhile (its logic lives with the
// information sheet, not with this window).
class MetadataEditorSheet : public QDialog
{
    Q_OBJECT
public:
    MetadataEditorSheet(FileInfoModel &infoModel, ExifToolService &exifTool, QWidget *parent = nullptr);

    MetadataEditorModel &model() const { return *m_model; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *footerLabel() const { return m_footer; }
    // The field of a full key, when its group is open and it matches the search.
    QLineEdit *fieldFor(const QString &key) const;

private:
    void rebuildRows();
    void updateFooter();
    void updateError();

    MetadataEditorModel *m_model = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_footer = nullptr;
    QPushButton *m_save = nullptr;
};
