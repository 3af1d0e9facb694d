/*
 * Reads the BMP inputs in order and writes each filtered frame to the output paired with the input
 * read last, so a read must come before each write.
 */
#include "runner/frame_stream.h"

#include "runner/bmp_file.h"

bool readNextFrame(FrameStream &stream, FrameImage &frame, std::string &error) {
    error.clear();
    if (stream.next >= stream.inputs.size())
        return false;
    return readBmp(stream.inputs[stream.next++], frame, error);
}

bool writeFilteredFrame(FrameStream &stream, const FrameImage &frame, std::string &error) {
    return writeBmp(stream.outputs[stream.next - 1], frame, 32, error);
}
