#pragma once

#include "models/DisplayItem.h"

#include <QDialog>

class AIAnalysisSection;
class AnalysisGateway;
class AppState;
class ExifMetadataSection;
class ExifToolService;
class FileInfoModel;
class InfoSection;
class QLabel;
class QVBoxLayout;
struct FileInfoServices;

// The "File Info" sheet of one display item (a file, a folder or a RAW+photo
// pair): a header card with the picture and name, the general facts, for
// photos and RAW files the image, camera and exposure facts and every
// exiftool tag, and the path with "Copy Path" and "Show in File Manager".
// It fills in as its loads answer.
class FileInfoView : public QDialog
{
    Q_OBJECT
public:
    FileInfoView(AppState &appState, const DisplayItem &item, QWidget *parent = nullptr);
    FileInfoView(const DisplayItem &item, const FileInfoServices &services, QWidget *parent = nullptr);

    FileInfoModel &model() const { return *m_model; }
    // The sections shown now, by title.
    InfoSection *section(const QString &title) const;
    ExifMetadataSection *allMetadataSection() const { return m_allMetadata; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *badgeLabel() const { return m_badge; }
    AIAnalysisSection *aiCard() const { return m_aiCard; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void buildHeaderCard(QVBoxLayout *column);
    void buildGeneral(QVBoxLayout *column);
    void buildPath(QVBoxLayout *column);
    void updatePicture();
    void rebuildImageFacts();
    void updateAllMetadata();
    void updateAICard();
    void askToOverride();
    void showSetupRequired(const QString &message);

    FileInfoModel *m_model = nullptr;
    ExifToolService *m_exifTool = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_badge = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_pathBlock = nullptr;
    QList<QWidget *> m_imageFacts;
    ExifMetadataSection *m_allMetadata = nullptr;
    AIAnalysisSection *m_aiCard = nullptr;
    bool m_loaded = false;
};
