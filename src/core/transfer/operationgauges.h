#pragma once

namespace pelu {

// The four gauges of a read, 0..100: device data, identification, settings, key table.
struct ReadGauges
{
    int Podaci = 0;
    int Location = 0;
    int Conf = 0;
    int Tabela = 0;
    bool operator==(const ReadGauges &) const = default;
};

// The two gauges of a write, 0..100: settings and key table.
struct WriteGauges
{
    int Config = 0;
    int Kljucevi = 0;
    bool operator==(const WriteGauges &) const = default;
};

// A whole read as one gauge 0..100 (the snapshot and the verify of a write), the key table weighing
// most, as it takes most of the frames.
int ReadPercent(const ReadGauges &gauges);

} // namespace pelu
