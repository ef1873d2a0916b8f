#pragma once

#include <QDateTime>
#include <QStringList>

// One analysis of one image.
struct AnalysisResult
{
    QString description;
    QStringList tags;
    QString model;
    QDateTime timestamp;

    bool operator==(const AnalysisResult &) const = default;
};
