#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A named output size for the resize pickers.
struct ResizePreset
{
    QUuid id;
    QString name;
    std::optional<int> width;
    std::optional<int> height;

    // "Original" (no size), then 3840, 2560, 1920, 1280, 800 and 400 pixels
    // wide; built once per run.
    static const QList<ResizePreset> &presets();
};
