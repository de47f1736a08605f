#pragma once

#include "presentation/widgets/url_list_file.h"
#include "presentation/widgets/url_list_model.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// "Import URLs…": reads a .txt or .csv file of URLs on a worker thread, so that a large or slow
// file never holds up the window, and adds its URLs to the URL lines in one insertion. While it
// reads it is busy, with its progress; cancel() stops it and adds nothing.
class UrlListImport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The lines the URLs go to.
    Q_PROPERTY(veltrane::UrlListModel* lines MEMBER _lines NOTIFY linesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // From 0 to 1, of the bytes read.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // The file being read, by its name.
    Q_PROPERTY(QString fileName READ fileName NOTIFY busyChanged)
    // Where the file dialog opens: the last import's folder, else the export dialog's.
    Q_PROPERTY(QUrl folder READ folder NOTIFY folderChanged)

public:
    using QObject::QObject;
    ~UrlListImport() override;

    bool busy() const { return _watcher.isRunning(); }
    double progress() const { return _progress; }
    const QString& fileName() const { return _fileName; }
    QUrl folder() const;

    // Reads `file`; ends with imported(count) or failed(message). A read still running is
    // cancelled first.
    Q_INVOKABLE void start(const QUrl& file);
    Q_INVOKABLE void cancel();

signals:
    // warning: what the file held that was skipped (an unterminated quote), or empty.
    void imported(int count, const QString& warning);
    void failed(const QString& message);
    void cancelled();
    void linesChanged();
    void busyChanged();
    void progressChanged();
    void folderChanged();

private:
    void finish();
    void setProgress(double progress);

    QPointer<UrlListModel> _lines;
    QFutureWatcher<UrlListFile> _watcher;
    QString _fileName;
    QString _folder;
    double _progress = 0;
};

} // namespace veltrane
