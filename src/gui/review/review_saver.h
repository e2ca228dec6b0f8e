// ReviewSaver: the plot menu's export and accuracy report of the recording in the file line:
// asks where to save it, refuses what cannot be written there, and hands the job to
// ReviewExport; what happens is said on the main window's info line.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace veltrano {

class ReviewExport;
struct ReviewJob;

class ReviewSaver : public QObject {
    Q_OBJECT

public:
    // Answers the save dialog: the file chosen, empty for cancel.
    using SaveDialog = std::function<QString(const QString& filters, const QString& suggested)>;

    // `fill` completes a job with the protocol, the statistic's filters and the plot's reference
    // of the moment the export starts; `say` writes the info line.
    ReviewSaver(QWidget* window, std::function<void(ReviewJob&)> fill,
                std::function<void(const QString&)> say);

    // `recording` is the file line's name; `recordingBusy`: the run still records or searches.
    // Without `ask` the desktop's save dialog asks.
    void Save(bool report, const QString& recording, bool recordingBusy, const SaveDialog& ask);

private:
    QWidget* Window;
    std::function<void(ReviewJob&)> Fill;
    std::function<void(const QString&)> Say;
    ReviewExport* Export = nullptr;
};

} // namespace veltrano
