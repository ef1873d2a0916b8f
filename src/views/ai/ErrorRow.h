#pragma once

#include "services/AnalysisBatchRunner.h"

#include <QWidget>

// One failed image in the error list: its name, the error text and, when
// there is one, the recovery suggestion.
class ErrorRow : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorRow(const AnalysisImageError &imageError, QWidget *parent = nullptr);
};
