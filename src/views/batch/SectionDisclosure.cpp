/*
 * Slides a section body's maximum height with a QPropertyAnimation, keeping the state it is
 * heading to in a dynamic property on the body and the running slide as a named direct child. A
 * later call finds that child, deletes it and starts the new slide from where the old one stood.
 * When the slide finishes, the maximum height is lifted again and the body's visibility is set to
 * match.
 */
#include "views/batch/SectionDisclosure.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QVariant>
#include <QWidget>

namespace {
// Where the body is heading, kept on the body itself.
constexpr char openProperty[] = "sectionDisclosureOpen";
constexpr char slideName[] = "sectionDisclosureSlide";
} // namespace

namespace SectionDisclosure {

void setOpen(QWidget *body, bool open)
{
    const QVariant heading = body->property(openProperty);
    body->setProperty(openProperty, open);
    if (!heading.isValid()) {
        body->setVisible(open);
        return;
    }
    if (heading.toBool() == open)
        return;

    auto *previous = body->findChild<QPropertyAnimation *>(QLatin1String(slideName), Qt::FindDirectChildrenOnly);
    // A body mid-slide starts from its animated maximum height, so reversing at 80 of 200 pixels
    // slides back from 80 rather than jumping. A hidden body starts at 0.
    const int from = body->isVisible() ? (previous ? body->maximumHeight() : body->height()) : 0;
    delete previous;
    const int to = open ? body->sizeHint().height() : 0;
    body->setMaximumHeight(from);
    body->setVisible(true);

    auto *slide = new QPropertyAnimation(body, "maximumHeight", body);
    slide->setObjectName(QLatin1String(slideName));
    slide->setDuration(durationMs);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setStartValue(from);
    slide->setEndValue(to);
    QObject::connect(slide, &QPropertyAnimation::finished, body, [body, open] {
        // At rest the body takes whatever height its content asks for.
        body->setMaximumHeight(QWIDGETSIZE_MAX);
        body->setVisible(open);
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace SectionDisclosure
