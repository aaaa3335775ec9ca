#pragma once

// The JPEG codec: the decoder and the encoder over libjpeg.
#include "formats/jpeg_decoder.h"
#include "formats/jpeg_encoder.h"
