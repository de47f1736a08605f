#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace veltrane {

// Writes a shown result to a file the user chose: .json pretty-printed in the result's key
// order, .csv one row per URL (per record for a list of records) as `veltrane extract
// --format csv` writes it. The file is
// written beside its place and renamed over it, so a failed write leaves no half a file.
class ResultExporter : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // urls: the run's URLs, in order. Gives "" when written, else the reason it was not.
    Q_INVOKABLE QString exportTo(const QUrl& file, const QString& resultText,
                                 const QStringList& urls) const;

    static QString jsonText(const QString& resultText);
    static QString csvText(const QString& resultText, const QStringList& urls);
};

} // namespace veltrane
