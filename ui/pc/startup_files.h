#pragma once

#include <QString>

// The files the program finds or prepares before anything else starts: the installation's
// read-only settings, the user's data directory (moved from an earlier location, seeded from the
// installation) and the log directories.
namespace StartupFiles {

// The name of the settings file, in the installation and in the data directory.
QString settingsFileName();
// The read-only installation defaults: "settings" beside the program, else beside its directory.
QString settingsDirectory(const QString& installDir);
// The installation's settings file beside the program.
QString installationSettingsFile();
// The data directory of an earlier version, found by its credentials file, is copied to a data
// directory that does not exist yet.
void migrateDataDirectory(const QString& dataDir);
// The user's settings file: copied from the installation's, value by value and without the
// configuration key; an existing one loses the key and gains what a later installation adds.
void seedUserSettings(const QString& dataDir);
// Makes the log directories and copies the logging configuration; the data directory becomes the
// working directory, which the logging configuration's paths start from.
void setupLogDirectories(const QString& dataDir);
// Whether logging is on at start, read before the user's settings are seeded.
bool loggingEnabledAtStart();
// The path with a trailing slash.
QString withSlash(const QString& path);

} // namespace StartupFiles
