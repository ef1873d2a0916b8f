#pragma once

#include "services/FileSystemService.h"

#include <QWidget>

// One name collision in the conflict dialog: the name, then the file already
// at the destination ("Existing") beside the incoming one ("New"), each with
// its size and date when they are known.
class ConflictRow : public QWidget
{
    Q_OBJECT
public:
    explicit ConflictRow(const FileSystemService::ConflictInfo &conflict, QWidget *parent = nullptr);

    // The texts of one side's column, label first ("Existing", a size, a date).
    static QStringList columnTexts(const QString &label, const std::optional<qint64> &size, const QDateTime &date);

private:
    QWidget *column(const QString &label, const std::optional<qint64> &size, const QDateTime &date);
};
