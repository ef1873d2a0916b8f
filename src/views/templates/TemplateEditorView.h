/*
 * Declares the template editor dialog, its accessors used by tests and callers, and the widget
 * pointers that the build functions fill and syncFromState and updateSaveButton read. Widget
 * pointers start null and are set during construction. Some, such as the size fields, are checked
 * for null before use.
 */
#pragma once

#include "models/TemplateEditorState.h"

#include <QDialog>
#include <QMap>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QWidget;

// The "New Template" / "Edit Template" sheet: name, the two pattern editors
// with click-to-insert variables, the resize section and the metadata
// section. It edits a TemplateEditorState and hands the built template to
// `onSave` once, on Save Template; Cancel (Ctrl+Escape, Escape) discards.
class TemplateEditorView : public QDialog
{
    Q_OBJECT
public:
    TemplateEditorView(const Template &templateValue, bool isNew, std::function<void(const Template &)> onSave,
                       QWidget *parent = nullptr);

    // Gives read-only access to the editing state, which mirrors every widget edit as soon as it
    // is made.
    const TemplateEditorState &state() const { return m_state; }
    bool isSaveDisabled() const { return m_state.isSaveDisabled(); }
    // Public so callers can trigger a save directly. It does nothing while isSaveDisabled is true.
    void saveTemplate();

    // For tests: the widgets a user would touch.
    QLineEdit *nameField() const { return m_name; }
    // Returns the renaming editor for the renaming field and the folder editor for any other
    // field.
    QPlainTextEdit *patternEditor(TemplateEditorState::PatternField field) const;
    QLineEdit *maxWidthField() const { return m_maxWidth; }
    QPushButton *saveButton() const { return m_save; }
    QCheckBox *resizeSwitch() const { return m_resizeSwitch; }
    QCheckBox *metadataSwitch() const { return m_metadataSwitch; }
    // Public entry for inserting a variable token, the same path a click in the variables tree
    // takes.
    void insertVariable(TemplateVariable variable);

private:
    QWidget *buildHeader(bool isNew);
    QWidget *buildForm();
    QWidget *buildVariablesPanel();
    QWidget *buildPatternSection(const QString &title, const QString &symbol, TemplateEditorState::PatternField field,
                                 const QString &example);
    QWidget *buildResizeSection();
    QWidget *buildMetadataSection();
    QWidget *buildTimeOffsetControls();
    QWidget *buildCategoryGroup(const struct MetadataFieldCategory &category);
    QWidget *optionCard(const QString &title, bool initial, std::function<void(bool)> setFlag, QWidget *content,
                        QCheckBox **toggle);
    void syncFromState();
    void updateSaveButton();

    // A copy of the template the dialog was opened with. Only its id is used again, when saving.
    Template m_template;
    std::function<void(const Template &)> m_onSave;
    TemplateEditorState m_state;
    // True only inside syncFromState, while it pushes state into the widgets.
    bool m_syncing = false;

    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_renaming = nullptr;
    QPlainTextEdit *m_folder = nullptr;
    QPushButton *m_clearRenaming = nullptr;
    QPushButton *m_clearFolder = nullptr;
    QPushButton *m_save = nullptr;
    QCheckBox *m_resizeSwitch = nullptr;
    QWidget *m_resizeContent = nullptr;
    QLineEdit *m_maxWidth = nullptr;
    QLineEdit *m_maxHeight = nullptr;
    QComboBox *m_format = nullptr;
    QSlider *m_quality = nullptr;
    QLabel *m_qualityText = nullptr;
    QCheckBox *m_excludeRaw = nullptr;
    QCheckBox *m_metadataSwitch = nullptr;
    QWidget *m_metadataContent = nullptr;
    QCheckBox *m_adjustTimeToggle = nullptr;
    QCheckBox *m_dateOnlyToggle = nullptr;
    QCheckBox *m_specificToggle = nullptr;
    QToolButton *m_plus = nullptr;
    QToolButton *m_minus = nullptr;
    QLineEdit *m_hours = nullptr;
    QLineEdit *m_minutes = nullptr;
    QLineEdit *m_seconds = nullptr;
    QMap<QString, QLabel *> m_categoryBadges;
};
