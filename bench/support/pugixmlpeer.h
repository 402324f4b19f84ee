#pragma once

#include <cstdio>
#include <pugixml.hpp>
#include <unistd.h>

namespace pelu::bench {

// The peer of the store's save: pugixml writes the document as it is, without indentation, and the
// file is synced to the disk before it is closed, as the store's save syncs its files.
inline bool savePugixmlSynced(const pugi::xml_document &document, const char *path)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    pugi::xml_writer_file writer(file);
    document.save(writer, "", pugi::format_raw);
    const bool synced = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    return std::fclose(file) == 0 && synced;
}

} // namespace pelu::bench
