#pragma once

#include "services/AnalysisBatchRunner.h"

#include <QDialog>
#include <QList>

// The sheet that lists each image of a batch that failed, with its error and,
// where the provider gives one, what the user can do about it.
class ErrorDetailsView : public QDialog
{
    Q_OBJECT
public:
    explicit ErrorDetailsView(const QList<AnalysisImageError> &errors, QWidget *parent = nullptr);

    static QString subtitle(qsizetype count);
};
