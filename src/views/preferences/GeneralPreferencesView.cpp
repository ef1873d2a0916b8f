/*
 * Builds the general tab: two pickers for the default view mode and the file filter, and two check
 * boxes for hidden files and delete confirmation. Each control is bound to its own
 * StoredPreference key. Each control reads its stored value once at construction and writes back
 * when it changes; nothing here applies the values anywhere else.
 */
#include "views/preferences/GeneralPreferencesView.h"

#include "views/preferences/PreferencePicker.h"
#include "views/preferences/StoredPreference.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {
QCheckBox *preferenceToggle(const QString &label, const QString &key, bool fallback, QWidget *parent)
{
    // The check box gets its state before the connection is made, so the first setChecked does not
    // write to the store.
    auto *toggle = new QCheckBox(label, parent);
    toggle->setChecked(StoredPreference::boolean(key, fallback));
    // The lambda holds its own copy of the key. The connection uses the toggle as its context, so
    // it ends when the toggle is destroyed. toggled is emitted for programmatic changes as well as
    // for clicks, so both are written.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [key](bool on) { StoredPreference::write(key, on); });
    return toggle;
}
} // namespace

GeneralPreferencesView::GeneralPreferencesView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *defaults = new QGroupBox(QStringLiteral("Default Settings"), this);
    auto *defaultsForm = new QFormLayout(defaults);
    m_viewMode = new PreferencePicker(
        StoredPreference::defaultViewModeKey,
        {{QStringLiteral("Grid"), QStringLiteral("grid")}, {QStringLiteral("List"), QStringLiteral("list")}},
        QStringLiteral("grid"), defaults);
    m_fileFilter = new PreferencePicker(StoredPreference::defaultFileTypeFilterKey,
                                        {{QStringLiteral("All Files"), QStringLiteral("all")},
                                         {QStringLiteral("Photos Only"), QStringLiteral("photosOnly")},
                                         {QStringLiteral("Combined (RAW+Photo)"), QStringLiteral("combined")}},
                                        QStringLiteral("all"), defaults);
    defaultsForm->addRow(QStringLiteral("Default View Mode"), m_viewMode);
    defaultsForm->addRow(QStringLiteral("Default File Filter"), m_fileFilter);
    layout->addWidget(defaults);

    auto *handling = new QGroupBox(QStringLiteral("File Handling"), this);
    auto *handlingLayout = new QVBoxLayout(handling);
    m_showHidden =
        preferenceToggle(QStringLiteral("Show Hidden Files"), StoredPreference::showHiddenFilesKey, false, handling);
    m_confirmDelete =
        preferenceToggle(QStringLiteral("Confirm Before Deleting"), StoredPreference::confirmDeleteKey, true, handling);
    handlingLayout->addWidget(m_showHidden);
    handlingLayout->addWidget(m_confirmDelete);
    layout->addWidget(handling);
    layout->addStretch();
}
