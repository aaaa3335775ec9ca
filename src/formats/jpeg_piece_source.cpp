/*
 * Feeds libjpeg from a list of memory pieces as if they were one file. ReadFromPieces installs the
 * callbacks, and from then on libjpeg calls PiecesFill when its buffer runs out and PiecesSkip to
 * pass over data.
 */
#include "formats/jpeg_piece_source.h"

#include "formats/jpeg_session.h"

#include <jerror.h>

namespace kadrix::jpeg {
namespace {

// libjpeg's source manager comes first, so the pointer libjpeg hands back is this.
struct PieceSource {
    jpeg_source_mgr manager;
    const Pieces* pieces;
    std::size_t next;
};

extern "C" void PiecesStart(j_decompress_ptr) {}
extern "C" void PiecesEnd(j_decompress_ptr) {}

// The next piece that holds a byte; past the last, an end of image.
extern "C" boolean PiecesFill(j_decompress_ptr cinfo) {
    // Static, because libjpeg reads these bytes after the call has returned.
    static const JOCTET kEnd[] = {0xFF, JPEG_EOI};
    auto* source = reinterpret_cast<PieceSource*>(cinfo->src);
    while (source->next < source->pieces->size()) {
        const std::span<const std::uint8_t> piece = (*source->pieces)[source->next++];
        if (piece.empty()) continue;
        source->manager.next_input_byte = piece.data();
        source->manager.bytes_in_buffer = piece.size();
        return TRUE;
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->manager.next_input_byte = kEnd;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

extern "C" void PiecesSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    // A skip may span pieces: 10 bytes with 4 left in the buffer uses up those 4, fills from the
    // next piece and skips 6 there.
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        source->fill_input_buffer(cinfo);
    }
    if (count > 0) {
        source->next_input_byte += count;
        source->bytes_in_buffer -= std::size_t(count);
    }
}

}  // namespace

void ReadFromPieces(jpeg_decompress_struct* cinfo, const Pieces* pieces) {
    // Permanent pool memory lives until the decompressor is destroyed, so nothing here has to free
    // it.
    auto* source = static_cast<PieceSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(PieceSource)));
    *source = PieceSource{{}, pieces, 0};
    // The manager was zeroed above, so it starts with no bytes in its buffer and libjpeg's first
    // read goes to PiecesFill.
    source->manager.init_source = PiecesStart;
    source->manager.fill_input_buffer = PiecesFill;
    source->manager.skip_input_data = PiecesSkip;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = PiecesEnd;
    cinfo->src = &source->manager;
}

}  // namespace kadrix::jpeg
