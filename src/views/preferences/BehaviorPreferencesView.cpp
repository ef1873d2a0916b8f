/*
 * Builds the behaviour tab from two group boxes. The first is a drag-and-drop form whose picker
 * stores "copy" or "move" under the drag operation key, with a dimmed note below it. The second is
 * a read-only list with one ShortcutRow for each pair from shortcuts(). The list only shows text;
 * no key binding is made here.
 */
#include "views/preferences/BehaviorPreferencesView.h"

#include "views/preferences/PreferencePicker.h"
#include "views/preferences/ShortcutRow.h"
#include "views/preferences/StoredPreference.h"
#include "views/style/ColorStyle.h"
#include "views/style/TextStyle.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

QList<QPair<QString, QString>> BehaviorPreferencesView::shortcuts()
{
    // Pairs are (key, description), and their order is the display order; adding a pair here adds
    // a row to the tab with no other change.
    return {
        {QStringLiteral("Ctrl+K"), QStringLiteral("Open Search / Command Palette")},
        {QStringLiteral("Ctrl+C"), QStringLiteral("Copy selected files")},
        {QStringLiteral("Ctrl+V"), QStringLiteral("Paste files")},
        {QStringLiteral("Delete"), QStringLiteral("Delete selected files")},
        {QStringLiteral("Ctrl+Z"), QStringLiteral("Undo last operation")},
        {QStringLiteral("Ctrl+Shift+Z"), QStringLiteral("Redo")},
        {QStringLiteral("Ctrl+A"), QStringLiteral("Select all files")},
        {QStringLiteral("F2"), QStringLiteral("Rename selected file")},
    };
}

BehaviorPreferencesView::BehaviorPreferencesView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *drag = new QGroupBox(QStringLiteral("Drag and Drop"), this);
    auto *dragLayout = new QFormLayout(drag);
    // The first strings are the shown labels and the second are what gets stored; "copy" is used
    // when the stored text is missing or is not one of these.
    m_dragOperation = new PreferencePicker(
        StoredPreference::defaultDragOperationKey,
        {{QStringLiteral("Copy"), QStringLiteral("copy")}, {QStringLiteral("Move"), QStringLiteral("move")}},
        QStringLiteral("copy"), drag);
    dragLayout->addRow(QStringLiteral("Default Drag Operation"), m_dragOperation);
    auto *note = new QLabel(QStringLiteral("Hold Shift while dragging to perform the opposite operation"), drag);
    note->setObjectName(QStringLiteral("dragNote"));
    note->setWordWrap(true);
    note->setFont(Style::font(Style::TextRole::caption));
    QPalette dimmed = note->palette();
    dimmed.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary));
    note->setPalette(dimmed);
    // A row holding a single widget spans both form columns, so the note sits under both the label
    // and the picker.
    dragLayout->addRow(note);
    layout->addWidget(drag);

    auto *keys = new QGroupBox(QStringLiteral("Keyboard Shortcuts"), this);
    auto *keysLayout = new QVBoxLayout(keys);
    keysLayout->setSpacing(8);
    // Each pair is split by a structured binding; the rows are parented to the group box, which
    // owns them.
    for (const auto &[key, description] : shortcuts())
        keysLayout->addWidget(new ShortcutRow(key, description, keys));
    layout->addWidget(keys);
    layout->addStretch();
}
