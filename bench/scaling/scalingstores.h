#pragma once

#include "configstore.h"
#include "records.h"

#include <QRandomGenerator>
#include <QString>
#include <vector>

namespace pelu::bench {

// The stores that the growth of the work over a whole store is measured on: in one folder per
// scale, one configuration of that many keys beside three of 100, and a file of the largest
// configuration to import. Every configuration holds the lost key, as its last.
constexpr int Scales[] = {1000, 10000, 100000, 1000000};
// The most a step's time may grow with the rows: a little above linear, for the caches.
constexpr double TargetExponent = 1.1;
constexpr int SmallConfigurations = 3;
constexpr int SmallConfigurationKeys = 100;
inline const QString Largest = QStringLiteral("Velika");
inline const QString ImportFile = QStringLiteral("uvoz.puc");
inline const QString LostKey = QStringLiteral("01-0000FFFFFF00-1D");

// Makes the stores under root (which must exist) once a program; each program gets its own.
void writeScalingStores(const QString &root);
QString scaleFolder(int keys);
QString smallStoreFolder();

ConfigurationRecord configuration(const QString &name, int maxKeys);
// count keys of the configuration, the lost key the last of them.
std::vector<KeyRecord> keys(const QString &name, int count, QRandomGenerator &random);

void loadIn(ConfigStore &store, const QString &folder);
// The configuration current and its keys shown, as the main window shows a configuration.
void showConfiguration(ConfigStore &store, const QString &name);

} // namespace pelu::bench
