#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QStringList>

#include <optional>

// One analysis of one image.
struct AnalysisResult
{
    QString description;
    QStringList tags;
    QString model;
    QDateTime timestamp;

    // All four fields; tags element by element, timestamps to the millisecond.
    bool operator==(const AnalysisResult &) const = default;

    // {"description","tags","model","timestamp"} in that order; the timestamp
    // as ISO 8601 UTC with milliseconds.
    QByteArray toJson() const;
    // All four keys are required with their JSON types.
    static std::optional<AnalysisResult> fromJson(const QByteArray &json);
};

size_t qHash(const AnalysisResult &result, size_t seed = 0);
