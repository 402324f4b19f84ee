#pragma once

#include "contenthash.h"
#include "table.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <span>

namespace pelu {

// Data packet files: a table with its field list and rows as XML. The reader takes the packet into a
// table whose fields are set and checks that the packet has exactly these fields; the table is
// opened (or emptied) and gets the packet's rows, or stays as it was when the packet is refused.
// The writer writes every stored row of a table, exactly as the format lays it out, in windows-1250.

// Throws CommandError with the reason (and the file's path) when the file is no packet of these fields.
// With a hash, it gets the hash of the whole file's bytes, read once.
void loadPacketFile(Table &table, const QString &filePath, ContentHash *hash = nullptr);
void loadPacket(Table &table, QByteArray bytes);

// Takes each row of a packet in turn: its values in field order, valid until the next row.
using PacketRowVisitor = std::function<void(std::span<const CellView> row)>;
// Reads the rows of a packet file of these fields without a table (to split them between tables).
// Throws as loadPacketFile, which may come after some rows were visited.
void readPacketFile(const QList<FieldDef> &fields, const QString &filePath, const PacketRowVisitor &visit,
                    ContentHash *hash = nullptr);

QByteArray packetBytes(const Table &table);
class TemporaryList;
// Replaces the file atomically (its temporary listed in the list, when given); throws CommandError
// with the reason when it cannot be written. Returns the hash of the bytes written.
ContentHash savePacketFile(const Table &table, const QString &filePath, TemporaryList *temporaries = nullptr);

// Rows of these fields to write without a table, none with a pending change: each row gives every
// field's value (a null value writes none). The source is walked once, as the file is written;
// rowCount, the rows it gives, only tells how far the work has come.
using PacketRow = std::span<const CellView>;
using PacketRowWriter = std::function<void(PacketRow row)>;
using PacketRows = std::function<void(const PacketRowWriter &write)>;
ContentHash savePacketFile(const QList<FieldDef> &fields, qint64 rowCount, const PacketRows &rows,
                           const QString &filePath);

} // namespace pelu
