/*
 * Supplies the memory blocks of large sparse runs: private anonymous mappings on Linux, the heap
 * elsewhere. Mapped sizes are rounded to whole pages on every call, so remap and unmap need the
 * byte count the block last had.
 */
#include "profiler/categories/sparsearray.h"

#include <QDebug>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

void sparseArrayIndexWarning(const char *operation, int index, int size)
{
    qWarning("%s: index %d outside the array of size %d, nothing stored", operation, index, size);
}

#if defined(Q_OS_LINUX)
namespace {

// Rounds up to whole pages: with 4096-byte pages, 4096 stays 4096 and 4097 becomes 8192.
size_t pages(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

void *SparseRunMapping::map(size_t bytes)
{
    void *data
        = mmap(nullptr, pages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return data == MAP_FAILED ? nullptr : data;
}

void *SparseRunMapping::remap(void *data, size_t bytes, size_t newBytes)
{
    // Growth within the last page needs no system call.
    if (pages(bytes) == pages(newBytes))
        return data;
    void *moved = mremap(data, pages(bytes), pages(newBytes), MREMAP_MAYMOVE);
    // After a failure the old mapping still stands and remains the caller's.
    return moved == MAP_FAILED ? nullptr : moved;
}

void SparseRunMapping::unmap(void *data, size_t bytes)
{
    munmap(data, pages(bytes));
}

void SparseRunMapping::prepare(void *data, size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    const int advice = MADV_POPULATE_WRITE;
#else
    // The same request on systems whose headers predate it; an older
    // kernel refuses it, and the pages are then made as they are written.
    const int advice = 23;
#endif
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    // madvise wants a page-aligned start, so this rounds down; elements already on that first page
    // keep their contents.
    const quintptr first = quintptr(data) / page * page;
    const quintptr end = quintptr(data) + bytes;
    madvise(reinterpret_cast<void *>(first), size_t(end - first), advice);
}
#else
void *SparseRunMapping::map(size_t bytes)
{
    return std::malloc(bytes);
}

void *SparseRunMapping::remap(void *data, size_t, size_t newBytes)
{
    return std::realloc(data, newBytes);
}

void SparseRunMapping::unmap(void *data, size_t)
{
    std::free(data);
}

#endif
