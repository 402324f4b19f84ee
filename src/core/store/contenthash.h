#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <array>
#include <memory>

namespace pelu {

// What a file holds, known by a hash of its bytes: XXH3 of 128 bits from Debian's libxxhash, fast
// enough to cost a load little beside reading the bytes, and plenty to tell two stores apart. It
// is no defence against a crafted file: a store's folder is its user's own.
using ContentHash = std::array<char, 16>;

[[nodiscard]] ContentHash contentHashOf(QByteArrayView bytes);

// The hash of bytes given a piece at a time.
class ContentHasher
{
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher &) = delete;
    ContentHasher &operator=(const ContentHasher &) = delete;

    void add(QByteArrayView bytes);
    [[nodiscard]] ContentHash result() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Reads another device and hashes every byte it gives, so that a file is hashed as it is read.
class HashingReader : public QIODevice
{
public:
    explicit HashingReader(QIODevice &source);
    // Reads what is left of the source, so that the hash covers all of it; false when it cannot.
    [[nodiscard]] bool readToEnd();
    [[nodiscard]] ContentHash result() const { return m_hasher.result(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    ContentHasher m_hasher;
};

} // namespace pelu
