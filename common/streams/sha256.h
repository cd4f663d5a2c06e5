#pragma once

#include <cstdint>

// SHA-256 (FIPS 180-4) for the challenge-response digest, in the C form the
// handshake code of the back-end programs uses too, so both compute it the
// same way:
//
//   SHA256_init(&ctx);
//   SHA256_update(&ctx, data, length);   // as often as needed
//   SHA256_final(&ctx);
//   SHA256_digest(&ctx, out);            // 32 bytes, big-endian words
//
// After SHA256_final, ctx.state holds the eight words of the final hash.
struct SHA256_ctx
{
    uint32_t state[8];
    uint64_t length;       // bytes hashed so far
    uint8_t block[64];     // bytes of the block being filled
    uint32_t blockLength;
};

void SHA256_init(SHA256_ctx *ctx);
void SHA256_update(SHA256_ctx *ctx, const void *data, uint32_t length);
void SHA256_final(SHA256_ctx *ctx);
void SHA256_digest(const SHA256_ctx *ctx, uint8_t digest[32]);
