/*
 * Builds the templates tab: three right-aligned counters for all, renaming and folder structure
 * templates, and a reset button. refresh fills the counters from the service; it runs at
 * construction and on every templatesChanged signal, so the counts follow changes from any source.
 * The button opens a confirmation dialog, and only its Reset button calls resetTemplates. That
 * call changes the service, and the counters update through the signal.
 */
#include "views/preferences/TemplatePreferencesView.h"

#include "services/TemplateService.h"
#include "views/style/ColorStyle.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TemplatePreferencesView::TemplatePreferencesView(TemplateService &templates, QWidget *parent)
    : QWidget(parent), m_templates(templates)
{
    auto *layout = new QVBoxLayout(this);
    auto *management = new QGroupBox(QStringLiteral("Template Management"), this);
    auto *form = new QFormLayout(management);
    // Makes one dimmed, plain-text counter label; it is called once per counter, so each counter
    // gets its own label.
    auto count = [management] {
        auto *label = new QLabel(management);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Style::color(Style::ColorRole::secondary));
        label->setPalette(palette);
        return label;
    };
    m_saved = count();
    m_renaming = count();
    m_folder = count();
    form->addRow(QStringLiteral("Saved Templates"), m_saved);
    form->addRow(QStringLiteral("Renaming Templates"), m_renaming);
    form->addRow(QStringLiteral("Folder Structure Templates"), m_folder);
    layout->addWidget(management);

    auto *resetBox = new QGroupBox(this);
    auto *resetLayout = new QVBoxLayout(resetBox);
    auto *reset = new QPushButton(QStringLiteral("Reset Templates to Defaults"), resetBox);
    reset->setToolTip(QStringLiteral("Restore all templates to their original state"));
    QPalette red = reset->palette();
    // The button text uses the fixed colour held in `red`, set through the palette rather than a
    // style sheet.
    red.setColor(QPalette::ButtonText, QColor(0xff, 0x3b, 0x30));
    reset->setPalette(red);
    connect(reset, &QPushButton::clicked, this, &TemplatePreferencesView::askToReset);
    resetLayout->addWidget(reset, 0, Qt::AlignLeft);
    layout->addWidget(resetBox);
    layout->addStretch();

    // The connection uses this view as its context, so it ends when the view is destroyed even
    // though the service lives on.
    connect(&m_templates, &TemplateService::templatesChanged, this, &TemplatePreferencesView::refresh);
    refresh();
}

QStringList TemplatePreferencesView::counts() const
{
    // Returns the label texts, so the result reflects the last refresh rather than the service at
    // the time of the call.
    return {m_saved->text(), m_renaming->text(), m_folder->text()};
}

void TemplatePreferencesView::refresh()
{
    m_saved->setText(QString::number(m_templates.templates().size()));
    m_renaming->setText(QString::number(m_templates.renamingTemplates().size()));
    m_folder->setText(QString::number(m_templates.folderTemplates().size()));
}

void TemplatePreferencesView::askToReset()
{
    auto *alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Reset Templates?"),
                                  QStringLiteral("This will replace all your templates with the default templates. "
                                                 "This action cannot be undone."),
                                  QMessageBox::NoButton, this);
    // The dialog deletes itself when it closes, so each click makes a new dialog and frees it
    // afterwards.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton *resetButton = alert->addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
    // resetButton is captured so the handler can tell Reset from Cancel; any other button does
    // nothing.
    connect(alert, &QMessageBox::buttonClicked, this, [this, resetButton](QAbstractButton *button) {
        if (button == resetButton)
            resetTemplates();
    });
    // open() shows the dialog window-modal and returns at once; the user's choice arrives later
    // through buttonClicked.
    alert->open();
}

void TemplatePreferencesView::resetTemplates()
{
    // The list is emptied first, and resetToDefaults is called after that.
    m_templates.setTemplates({});
    m_templates.resetToDefaults();
}
