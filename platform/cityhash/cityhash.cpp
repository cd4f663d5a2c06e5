/*
 * Maps a byte range to a 64-bit value, with a different mixing scheme for up to 16, 17 to 32, 33
 * to 64 and more bytes. Short inputs are covered by loads counted from the front and from the end,
 * which overlap rather than read past the input. Longer ones run through a state of seven words,
 * updated once per 64-byte chunk. Constants, shifts and the order of steps all shape the result,
 * so changing one breaks the match with stored hashes.
 */
#include "platform/cityhash/cityhash.h"

#include <cstring>
#include <utility>

// The algorithm reads its input as little-endian words, whatever the
// machine's order.
namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;

// The four constants are odd, so multiplying by one modulo 2^64 can be undone and loses no
// information.
constexpr u64 k0 = 0xc3a5c85c97cb3127ULL;
constexpr u64 k1 = 0xb492b66fbe98f273ULL;
constexpr u64 k2 = 0x9ae16a3b2f90404fULL;
constexpr u64 k3 = 0xc949d7c7509e6557ULL;

// Going through memcpy allows p to have any alignment; 8 bytes must be readable there.
inline u64 fetch64(const char *p)
{
    u64 r;
    std::memcpy(&r, p, sizeof r);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    r = __builtin_bswap64(r);
#endif
    return r;
}

inline u32 fetch32(const char *p)
{
    u32 r;
    std::memcpy(&r, p, sizeof r);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    r = __builtin_bswap32(r);
#endif
    return r;
}

inline u64 rotate(u64 v, int shift)
{
    // Shifting a 64-bit value by 64 is undefined, so a shift of 0 is answered separately.
    return shift == 0 ? v : ((v >> shift) | (v << (64 - shift)));
}

// For shifts of 1 to 63 only.
inline u64 rotateByAtLeast1(u64 v, int shift)
{
    return (v >> shift) | (v << (64 - shift));
}

// Multiplication carries only upwards; this folds the top 17 bits back into the lowest ones.
inline u64 shiftMix(u64 v)
{
    return v ^ (v >> 47);
}

// The 128-to-64-bit mix of the algorithm, on the low and high halves.
inline u64 hashLen16(u64 low, u64 high)
{
    constexpr u64 mul = 0x9ddfea08eb382d69ULL;
    u64 a = (low ^ high) * mul;
    a ^= (a >> 47);
    u64 b = (high ^ a) * mul;
    b ^= (b >> 47);
    b *= mul;
    return b;
}

u64 hashLen0to16(const char *s, std::size_t len)
{
    if (len > 8) {
        // For 9 bytes, the second load starts at offset 1 and shares 7 bytes with the first.
        const u64 a = fetch64(s);
        const u64 b = fetch64(s + len - 8);
        return hashLen16(a, rotateByAtLeast1(b + len, int(len))) ^ b;
    }
    if (len >= 4) {
        const u64 a = fetch32(s);
        return hashLen16(len + (a << 3), fetch32(s + len - 4));
    }
    if (len > 0) {
        // One byte is read three times; 2 bytes give the offsets 0, 1, 1 and 3 bytes 0, 1, 2. The
        // unsigned type keeps bytes from 0x80 up from being sign-extended.
        const unsigned char a = static_cast<unsigned char>(s[0]);
        const unsigned char b = static_cast<unsigned char>(s[len >> 1]);
        const unsigned char c = static_cast<unsigned char>(s[len - 1]);
        const u32 y = u32(a) + (u32(b) << 8);
        const u32 z = u32(len) + (u32(c) << 2);
        return shiftMix(y * k2 ^ z * k3) * k2;
    }
    return k2;
}

u64 hashLen17to32(const char *s, std::size_t len)
{
    const u64 a = fetch64(s) * k1;
    const u64 b = fetch64(s + 8);
    const u64 c = fetch64(s + len - 8) * k2;
    const u64 d = fetch64(s + len - 16) * k0;
    return hashLen16(rotate(a - b, 43) + rotate(c, 30) + d, a + rotate(b ^ k3, 20) - c + len);
}

std::pair<u64, u64> weakHashLen32WithSeeds(u64 w, u64 x, u64 y, u64 z, u64 a, u64 b)
{
    a += w;
    b = rotate(b + a + z, 21);
    const u64 c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    return {a + z, b + c};
}

std::pair<u64, u64> weakHashLen32WithSeeds(const char *s, u64 a, u64 b)
{
    return weakHashLen32WithSeeds(fetch64(s), fetch64(s + 8), fetch64(s + 16), fetch64(s + 24), a,
                                  b);
}

u64 hashLen33to64(const char *s, std::size_t len)
{
    u64 z = fetch64(s + 24);
    u64 a = fetch64(s) + (len + fetch64(s + len - 16)) * k0;
    u64 b = rotate(a + z, 52);
    u64 c = rotate(a, 37);
    a += fetch64(s + 8);
    c += rotate(a, 7);
    a += fetch64(s + 16);
    const u64 vf = a + z;
    const u64 vs = b + rotate(a, 31) + c;
    // The second round takes up the last 32 bytes; with 33 bytes of input they start at offset 1.
    a = fetch64(s + 16) + fetch64(s + len - 32);
    z = fetch64(s + len - 8);
    b = rotate(a + z, 52);
    c = rotate(a, 37);
    a += fetch64(s + len - 24);
    c += rotate(a, 7);
    a += fetch64(s + len - 16);
    const u64 wf = a + z;
    const u64 ws = b + rotate(a, 31) + c;
    const u64 r = shiftMix((vf + ws) * k2 + (wf + vs) * k0);
    return shiftMix(r * k0 + vs) * k2;
}

} // namespace

std::uint64_t cityHash64(const char *s, std::size_t len)
{
    if (len <= 32) {
        if (len <= 16)
            return hashLen0to16(s, len);
        return hashLen17to32(s, len);
    }
    if (len <= 64)
        return hashLen33to64(s, len);

    // Longer inputs: the last 64 bytes seed the state, then 64-byte chunks
    // from the start are folded in.
    u64 x = fetch64(s);
    u64 y = fetch64(s + len - 16) ^ k1;
    u64 z = fetch64(s + len - 56) ^ k0;
    std::pair<u64, u64> v = weakHashLen32WithSeeds(s + len - 64, len, y);
    std::pair<u64, u64> w = weakHashLen32WithSeeds(s + len - 32, len * k1, k0);
    z += shiftMix(v.second) * k1;
    x = rotate(z + x, 39) * k1;
    y = rotate(y, 33) * k1;

    // Rounds down to whole chunks, leaving out at least the last byte: 65 and 128 give 64, 129
    // gives 128. The result is a multiple of 64 and never 0 here, so the loop ends exactly at 0;
    // the tail already went into the seeds.
    len = (len - 1) & ~static_cast<std::size_t>(63);
    do {
        x = rotate(x + y + v.first + fetch64(s + 16), 37) * k1;
        y = rotate(y + v.second + fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y ^= v.first;
        z = rotate(z ^ w.first, 33);
        // This reads the old w.first, so v must be replaced before w.
        v = weakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds(s + 32, z + w.second, y);
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return hashLen16(hashLen16(v.first, w.first) + shiftMix(y) * k1 + z,
                     hashLen16(v.second, w.second) + x);
}
