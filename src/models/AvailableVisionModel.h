#pragma once

#include <QString>

// One row of the list of recommended local vision models.
struct AvailableVisionModel
{
    QString name;
    QString description;
    QString recommendedFor;
    QString approximateSize;

    bool operator==(const AvailableVisionModel &) const = default;
};
