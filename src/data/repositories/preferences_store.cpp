#include "data/repositories/preferences_store.h"

#include <tessivo/exceptions.h>

namespace veltrane {

namespace {

const QString organisation = QStringLiteral("Veltrane");
const QString application = QStringLiteral("Veltrane");

QString statusText(QSettings::Status status) {
    return status == QSettings::FormatError ? QStringLiteral("the file is not a valid INI file")
                                            : QStringLiteral("the file cannot be accessed");
}

} // namespace

std::unique_ptr<QSettings> PreferencesStore::open() const {
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                organisation, application);
    if (settings->status() != QSettings::NoError)
        throw tessivo::PlainException(
            QStringLiteral("Could not read the preferences file %1: %2")
                .arg(settings->fileName(), statusText(settings->status())));
    return settings;
}

void PreferencesStore::commit(QSettings& settings) const {
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw tessivo::PlainException(QStringLiteral("Could not write the preferences file %1: %2")
                                          .arg(settings.fileName(), statusText(settings.status())));
}

std::optional<QStringList> PreferencesStore::readList(const QString& key) const {
    const auto settings = open();
    if (!settings->contains(key))
        return std::nullopt;
    // QSettings keeps a one-item list as a plain text and an empty list as an invalid value;
    // toStringList() reads both back as lists.
    return settings->value(key).toStringList();
}

std::optional<QString> PreferencesStore::readText(const QString& key) const {
    const auto settings = open();
    if (!settings->contains(key))
        return std::nullopt;
    return settings->value(key).toString();
}

void PreferencesStore::writeList(const QString& key, const QStringList& texts) {
    const auto settings = open();
    settings->setValue(key, texts);
    commit(*settings);
}

void PreferencesStore::changeList(const QString& key, const ListChange& change) {
    const auto changed = change(readList(key).value_or(QStringList{}));
    if (changed)
        writeList(key, *changed);
}

void PreferencesStore::remove(const QString& key) {
    const auto settings = open();
    settings->remove(key);
    commit(*settings);
}

QString PreferencesStore::filePath() const {
    return open()->fileName();
}

} // namespace veltrane
