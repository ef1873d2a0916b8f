#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// A named date shift; a negative value shifts back. A day is 24 hours.
struct MetadataTimePreset
{
    QUuid id;
    QString name;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;

    // "No adjustment", "+1 hour", "-1 hour", "+6 hours", "-6 hours",
    // "+12 hours", "-12 hours", "+1 day", "-1 day"; built once per run.
    static const QList<MetadataTimePreset> &presets();
};
