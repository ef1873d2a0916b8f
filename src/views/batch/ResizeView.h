#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class BatchFileListModel;
class BatchFileListView;
class BatchFooter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QAbstractButton;
class QVBoxLayout;
class ResizeSheetModel;
class ElidedLabel;
class LineClampLabel;

// The "Resize Images" sheet: size presets and field, format and quality,
// RAW and output-folder options beside the image list with live statuses,
// the footer with progress and Resize, and the completion view with Show in
// File Manager and Done (Ctrl+Return). A layer of the main window.
class ResizeView : public QWidget
{
    Q_OBJECT
public:
    explicit ResizeView(AppState &appState, QWidget *parent = nullptr);
    ResizeSheetModel &model() { return *m_model; }
    QLineEdit *sizeField() const { return m_sizeField; }
    QPushButton *resizeButton() const { return m_resize; }

    // The folder chooser; tests replace it.
    std::function<std::optional<QString>(const QString &startFolder)> chooseFolder;

private:
    QWidget *buildOptions();
    QWidget *buildImageList();
    QWidget *buildCompletion();
    void rebuildPresets();
    void showFiles();
    void updateState();
    void updateRun();
    void showRunFooter();

    AppState &m_appState;
    ResizeSheetModel *m_model = nullptr;
    QLabel *m_countLine = nullptr;
    QPushButton *m_stop = nullptr;
    QAbstractButton *m_close = nullptr;
    QStackedWidget *m_faces = nullptr;
    QVBoxLayout *m_presets = nullptr;
    QUuid m_shownPresetId;
    QLineEdit *m_sizeField = nullptr;
    QComboBox *m_format = nullptr;
    QLabel *m_qualityText = nullptr;
    QSlider *m_quality = nullptr;
    QCheckBox *m_excludeRaw = nullptr;
    QCheckBox *m_sameFolder = nullptr;
    QWidget *m_folderBox = nullptr;
    ElidedLabel *m_folderName = nullptr;
    QLabel *m_folderIcon = nullptr;
    LineClampLabel *m_folderPath = nullptr;
    QWidget *m_overwriteWarning = nullptr;
    QLabel *m_rawExcluded = nullptr;
    BatchFileListModel *m_rows = nullptr;
    BatchFileListView *m_list = nullptr;
    BatchFooter *m_footer = nullptr;
    QLabel *m_overwriteTag = nullptr;
    QPushButton *m_resize = nullptr;
    QWidget *m_completion = nullptr;
};
