/*
 * Gives 16-byte hashes of bytes at hand, of bytes added in pieces, or of a device as it is read.
 * Whole and piecewise hashing both end in fromDigest, so the same bytes give the same hash however
 * they were cut up.
 */
#include "contenthash.h"

#include <cstring>
#include <xxhash.h>

namespace pelu {

namespace {

ContentHash fromDigest(const XXH128_hash_t &digest)
{
    // The canonical form has one byte order on every machine, which the raw digest's integers do
    // not.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, digest);
    ContentHash hash;
    static_assert(sizeof canonical.digest == sizeof hash);
    std::memcpy(hash.data(), canonical.digest, hash.size());
    return hash;
}

} // namespace

ContentHash contentHashOf(QByteArrayView bytes)
{
    return fromDigest(XXH3_128bits(bytes.data(), size_t(bytes.size())));
}

struct ContentHasher::State
{
    State() : state(XXH3_createState()) { XXH3_128bits_reset(state); }
    ~State() { XXH3_freeState(state); }
    XXH3_state_t *state;
};

ContentHasher::ContentHasher() : m_state(std::make_unique<State>())
{
    if (!m_state->state)
        throw std::bad_alloc();
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::add(QByteArrayView bytes)
{
    XXH3_128bits_update(m_state->state, bytes.data(), size_t(bytes.size()));
}

ContentHash ContentHasher::result() const
{
    return fromDigest(XXH3_128bits_digest(m_state->state));
}

HashingReader::HashingReader(QIODevice &source) : m_source(source)
{
    // With no buffer of its own, QIODevice does not read ahead, so readToEnd can call readData
    // directly without missing bytes held back.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool HashingReader::readToEnd()
{
    char buffer[1 << 16];
    qint64 count;
    while ((count = readData(buffer, sizeof buffer)) > 0) {
    }
    return count == 0;
}

qint64 HashingReader::readData(char *data, qint64 maxSize)
{
    const qint64 count = m_source.read(data, maxSize);
    if (count > 0)
        m_hasher.add(QByteArrayView(data, count));
    else if (count < 0)
        setErrorString(m_source.errorString());
    return count;
}

} // namespace pelu
