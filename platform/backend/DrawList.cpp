/*
 * Records drawing calls as 32-bit words and plays them back to OpenGL. A recorder writes a call
 * number and then its arguments, with floats stored as their bits and arrays as a length and
 * padded bytes; Run reads the words from the front and makes the calls. Nothing in the data
 * describes this layout, so a recorder and its case in Run have to agree on the order and number
 * of words.
 */
#include "platform/backend/DrawList.h"

#include <epoxy/gl.h>

#include <atomic>
#include <cstring>

namespace bd {

namespace {

// Numbering starts at 1, so a zero word is not a call. A new entry needs both a recorder and a
// case in Run, which stops at a number it does not know.
enum CallOp : uint32_t {
    kCallViewport = 1, kCallScissor, kCallClearColor, kCallClear, kCallEnable, kCallDisable, kCallBlendFunc, kCallBlendFuncSeparate, kCallDepthFunc,
    kCallDepthMask, kCallColorMask, kCallCullFace, kCallFrontFace, kCallPolygonOffset, kCallUseProgram, kCallUniform1i, kCallUniform1f, kCallUniform2f,
    kCallUniform3f, kCallUniform1fv, kCallUniform3fv, kCallUniformMatrix3fv, kCallUniformMatrix4fv, kCallBindVertexArray, kCallBindTexture,
    kCallArrayData, kCallAttribPointer, kCallTexSubImage, kCallDrawArrays, kCallDrawArraysInstanced, kCallDrawElements, kCallDrawElementsInstanced,
};

// Copies the bits instead of converting the value, so Run gets back exactly what was recorded.
// Lists are compared by these bits: 0.0f and -0.0f count as different, and a NaN equals the same
// NaN.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF and BitsInt turns it back
// into -1.
uint32_t IntBits(int i) { return static_cast<uint32_t>(i); }
int BitsInt(uint32_t u) { return static_cast<int>(u); }
// A 64-bit revision takes two words, low half first: 0x100000002 becomes 2 and then 1.
uint32_t LowBits(uint64_t v) { return static_cast<uint32_t>(v); }
uint32_t HighBits(uint64_t v) { return static_cast<uint32_t>(v >> 32); }

}  // namespace

// Counting starts at 1, which leaves 0 for content that is never refilled. The atomic counter
// keeps numbers unique even if two threads ask at once.
uint64_t DrawList::NewRevision() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

void DrawList::Reset() {
    // clear() keeps the vector's capacity, so a list reused for the next frame need not grow from
    // nothing.
    words_.clear();
    drawCalls_ = 0;
    fills_ = false;
}

// The number of arguments is not stored; Run knows it from the call number alone.
void DrawList::Op(uint32_t op, std::initializer_list<uint32_t> args) {
    words_.push_back(op);
    words_.insert(words_.end(), args);
}

// A length in bytes, then the bytes padded to whole words (the padding is zero, so equal data
// gives equal words).
void DrawList::Bytes(const void* data, size_t bytes) {
    // The length is the true byte count, not the padded one: 5 bytes give the length word 5 and
    // then (5 + 3) / 4 = 2 data words, the last three bytes being zero.
    words_.push_back(static_cast<uint32_t>(bytes));
    size_t at = words_.size();
    // Resizing may move the storage, so the address to copy to is taken only afterwards.
    words_.resize(at + (bytes + 3) / 4, 0);
    if (bytes) std::memcpy(&words_[at], data, bytes);
}

void DrawList::Viewport(int x, int y, int width, int height) { Op(kCallViewport, {IntBits(x), IntBits(y), IntBits(width), IntBits(height)}); }
void DrawList::Scissor(int x, int y, int width, int height) { Op(kCallScissor, {IntBits(x), IntBits(y), IntBits(width), IntBits(height)}); }
void DrawList::ClearColor(float r, float g, float b, float a) { Op(kCallClearColor, {FloatBits(r), FloatBits(g), FloatBits(b), FloatBits(a)}); }
void DrawList::Clear(unsigned mask) { Op(kCallClear, {mask}); }
void DrawList::Enable(unsigned cap) { Op(kCallEnable, {cap}); }
void DrawList::Disable(unsigned cap) { Op(kCallDisable, {cap}); }
void DrawList::BlendFunc(unsigned src, unsigned dst) { Op(kCallBlendFunc, {src, dst}); }
void DrawList::BlendFuncSeparate(unsigned srcRgb, unsigned dstRgb, unsigned srcAlpha, unsigned dstAlpha) {
    Op(kCallBlendFuncSeparate, {srcRgb, dstRgb, srcAlpha, dstAlpha});
}
void DrawList::DepthFunc(unsigned func) { Op(kCallDepthFunc, {func}); }
void DrawList::DepthMask(bool write) { Op(kCallDepthMask, {write}); }
void DrawList::ColorMask(bool r, bool g, bool b, bool a) { Op(kCallColorMask, {r, g, b, a}); }
void DrawList::CullFace(unsigned face) { Op(kCallCullFace, {face}); }
void DrawList::FrontFace(unsigned winding) { Op(kCallFrontFace, {winding}); }
void DrawList::PolygonOffset(float factor, float units) { Op(kCallPolygonOffset, {FloatBits(factor), FloatBits(units)}); }
void DrawList::UseProgram(unsigned program) { Op(kCallUseProgram, {program}); }
void DrawList::Uniform1i(int location, int v) { Op(kCallUniform1i, {IntBits(location), IntBits(v)}); }
void DrawList::Uniform1f(int location, float v) { Op(kCallUniform1f, {IntBits(location), FloatBits(v)}); }
void DrawList::Uniform2f(int location, float a, float b) { Op(kCallUniform2f, {IntBits(location), FloatBits(a), FloatBits(b)}); }
void DrawList::Uniform3f(int location, float a, float b, float c) { Op(kCallUniform3f, {IntBits(location), FloatBits(a), FloatBits(b), FloatBits(c)}); }
void DrawList::Uniform1fv(int location, int count, const float* v) {
    // The count is written as an argument and again, as bytes, by Bytes(). Three floats take seven
    // words: call, location, 3, 12 and the three values.
    Op(kCallUniform1fv, {IntBits(location), IntBits(count)});
    Bytes(v, static_cast<size_t>(count) * sizeof(float));
}
void DrawList::Uniform3fv(int location, int count, const float* v) {
    // Here count is in vectors of three floats, so a count of 2 copies 24 bytes.
    Op(kCallUniform3fv, {IntBits(location), IntBits(count)});
    Bytes(v, static_cast<size_t>(count) * 3 * sizeof(float));
}
void DrawList::UniformMatrix3fv(int location, const float* m) {
    Op(kCallUniformMatrix3fv, {IntBits(location)});
    Bytes(m, 9 * sizeof(float));
}
void DrawList::UniformMatrix4fv(int location, const float* m) {
    Op(kCallUniformMatrix4fv, {IntBits(location)});
    Bytes(m, 16 * sizeof(float));
}
// The revision is there for comparing lists only: a refilled buffer under the same vertex array
// name makes the list unequal to the old one, though the GL call is the same.
void DrawList::BindVertexArray(unsigned vao, uint64_t revision) { Op(kCallBindVertexArray, {vao, LowBits(revision), HighBits(revision)}); }
void DrawList::BindTexture(unsigned texture, uint64_t revision) { Op(kCallBindTexture, {texture, LowBits(revision), HighBits(revision)}); }
void DrawList::ArrayData(unsigned buffer, const void* data, size_t bytes) {
    Op(kCallArrayData, {buffer});
    Bytes(data, bytes);
}
void DrawList::AttribPointer(unsigned buffer, unsigned index, int size, int stride, size_t offset) {
    // The offset is kept in one word, so it has to be below 4 GiB; the same goes for the index
    // offsets of the two DrawElements calls.
    Op(kCallAttribPointer, {buffer, index, IntBits(size), IntBits(stride), static_cast<uint32_t>(offset)});
}
void DrawList::TexSubImage(unsigned texture, int x, int y, int width, int height, const void* rgba) {
    Op(kCallTexSubImage, {texture, IntBits(x), IntBits(y), IntBits(width), IntBits(height)});
    fills_ = true;
    Bytes(rgba, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}
void DrawList::DrawArrays(unsigned mode, int first, int count) {
    Op(kCallDrawArrays, {mode, IntBits(first), IntBits(count)});
    ++drawCalls_;
}
void DrawList::DrawArraysInstanced(unsigned mode, int first, int count, int instances) {
    Op(kCallDrawArraysInstanced, {mode, IntBits(first), IntBits(count), IntBits(instances)});
    // Counts as one draw call however many instances it draws.
    ++drawCalls_;
}
void DrawList::DrawElements(unsigned mode, int count, unsigned type, size_t offset) {
    Op(kCallDrawElements, {mode, IntBits(count), type, static_cast<uint32_t>(offset)});
    ++drawCalls_;
}
void DrawList::DrawElementsInstanced(unsigned mode, int count, unsigned type, size_t offset, int instances) {
    Op(kCallDrawElementsInstanced, {mode, IntBits(count), type, static_cast<uint32_t>(offset), IntBits(instances)});
    ++drawCalls_;
}

// The reset leaves the viewport alone. After it, each case has to step over exactly the words its
// recorder wrote, or the next word read as a call number would be an argument.
void DrawList::Run(int flipHeight) const {
    // Every state a list can change, at GL's defaults.
    for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL}) glDisable(cap);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    // glClear obeys the depth and colour masks and the scissor test, so a mask left off by an
    // earlier frame would keep this list's first clear from working.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonOffset(0, 0);
    glClearColor(0, 0, 0, 0);
    glUseProgram(0);
    // glBindTexture acts on the active unit, so unit 0 is chosen before any texture is bound.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Turning a rect over makes its top edge the new start, hence the height is subtracted too:
    // with a target 100 high, y = 10 and h = 30 give 100 - 10 - 30 = 60.
    auto flipY = [&](int y, int h) { return flipHeight > 0 ? flipHeight - y - h : y; };
    const uint32_t* w = words_.data();
    const uint32_t* end = w + words_.size();
    // The bytes written by Bytes() at `w`, stepping past them.
    auto bytes = [&]() {
        // The returned pointer looks into words_, which Run does not change; the GL calls that
        // receive it copy the data before they return.
        uint32_t n = *w++;
        const void* data = w;
        w += (n + 3) / 4;
        return std::pair<const void*, uint32_t>{data, n};
    };
    while (w < end) {
        uint32_t op = *w++;
        switch (op) {
            // The comma operator finishes the call before w moves, so w[0] to w[3] are still this
            // call's arguments. The other one-line cases rely on the same order.
            case kCallViewport: glViewport(BitsInt(w[0]), flipY(BitsInt(w[1]), BitsInt(w[3])), BitsInt(w[2]), BitsInt(w[3])), w += 4; break;
            case kCallScissor: glScissor(BitsInt(w[0]), flipY(BitsInt(w[1]), BitsInt(w[3])), BitsInt(w[2]), BitsInt(w[3])), w += 4; break;
            case kCallClearColor: glClearColor(BitsFloat(w[0]), BitsFloat(w[1]), BitsFloat(w[2]), BitsFloat(w[3])), w += 4; break;
            case kCallClear: glClear(w[0]), w += 1; break;
            case kCallEnable: glEnable(w[0]), w += 1; break;
            case kCallDisable: glDisable(w[0]), w += 1; break;
            case kCallBlendFunc: glBlendFunc(w[0], w[1]), w += 2; break;
            case kCallBlendFuncSeparate: glBlendFuncSeparate(w[0], w[1], w[2], w[3]), w += 4; break;
            case kCallDepthFunc: glDepthFunc(w[0]), w += 1; break;
            case kCallDepthMask: glDepthMask(w[0] ? GL_TRUE : GL_FALSE), w += 1; break;
            case kCallColorMask:
                glColorMask(w[0] ? GL_TRUE : GL_FALSE, w[1] ? GL_TRUE : GL_FALSE, w[2] ? GL_TRUE : GL_FALSE, w[3] ? GL_TRUE : GL_FALSE);
                w += 4;
                break;
            case kCallCullFace: glCullFace(w[0]), w += 1; break;
            case kCallFrontFace: glFrontFace(w[0]), w += 1; break;
            case kCallPolygonOffset: glPolygonOffset(BitsFloat(w[0]), BitsFloat(w[1])), w += 2; break;
            case kCallUseProgram: glUseProgram(w[0]), w += 1; break;
            case kCallUniform1i: glUniform1i(BitsInt(w[0]), BitsInt(w[1])), w += 2; break;
            case kCallUniform1f: glUniform1f(BitsInt(w[0]), BitsFloat(w[1])), w += 2; break;
            case kCallUniform2f: glUniform2f(BitsInt(w[0]), BitsFloat(w[1]), BitsFloat(w[2])), w += 3; break;
            case kCallUniform3f: glUniform3f(BitsInt(w[0]), BitsFloat(w[1]), BitsFloat(w[2]), BitsFloat(w[3])), w += 4; break;
            case kCallUniform1fv:
            case kCallUniform3fv: {
                int location = BitsInt(w[0]), count = BitsInt(w[1]);
                w += 2;
                // The length is not needed for the GL call, but bytes() has to run to step past
                // the data.
                auto [data, n] = bytes();
                if (op == kCallUniform1fv) glUniform1fv(location, count, static_cast<const float*>(data));
                else glUniform3fv(location, count, static_cast<const float*>(data));
                break;
            }
            case kCallUniformMatrix3fv:
            case kCallUniformMatrix4fv: {
                int location = BitsInt(*w++);
                auto [data, n] = bytes();
                if (op == kCallUniformMatrix3fv) glUniformMatrix3fv(location, 1, GL_FALSE, static_cast<const float*>(data));
                else glUniformMatrix4fv(location, 1, GL_FALSE, static_cast<const float*>(data));
                break;
            }
            // Three words are passed although one is used: the other two are the halves of the
            // revision.
            case kCallBindVertexArray: glBindVertexArray(w[0]), w += 3; break;
            case kCallBindTexture: glBindTexture(GL_TEXTURE_2D, w[0]), w += 3; break;
            case kCallArrayData: {
                glBindBuffer(GL_ARRAY_BUFFER, *w++);
                auto [data, n] = bytes();
                // glBufferData replaces the whole store, so a list can fill the same buffer again
                // between draws and the earlier draws keep their data.
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n), data, GL_STREAM_DRAW);
                break;
            }
            case kCallAttribPointer:
                // glVertexAttribPointer takes its source from the buffer bound at that moment, so
                // the bind has to come first. With a buffer bound, its last argument is a byte
                // offset in the form of a pointer.
                glBindBuffer(GL_ARRAY_BUFFER, w[0]);
                glVertexAttribPointer(w[1], BitsInt(w[2]), GL_FLOAT, GL_FALSE, BitsInt(w[3]),
                                      reinterpret_cast<const void*>(static_cast<uintptr_t>(w[4])));
                w += 5;
                break;
            case kCallTexSubImage: {
                GLuint texture = w[0];
                int x = BitsInt(w[1]), y = BitsInt(w[2]), width = BitsInt(w[3]), height = BitsInt(w[4]);
                w += 5;
                auto [data, n] = bytes();
                glBindTexture(GL_TEXTURE_2D, texture);
                // Rows are packed, so no padding may be assumed. With an alignment of 8, a row 3
                // pixels wide would be read as 16 bytes instead of 12.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data);
                break;
            }
            case kCallDrawArrays: glDrawArrays(w[0], BitsInt(w[1]), BitsInt(w[2])), w += 3; break;
            case kCallDrawArraysInstanced: glDrawArraysInstanced(w[0], BitsInt(w[1]), BitsInt(w[2]), BitsInt(w[3])), w += 4; break;
            case kCallDrawElements:
                // The offset is into the index buffer that belongs to the bound vertex array. A
                // list has no call to attach one, so the array must have it already.
                glDrawElements(w[0], BitsInt(w[1]), w[2], reinterpret_cast<const void*>(static_cast<uintptr_t>(w[3])));
                w += 4;
                break;
            case kCallDrawElementsInstanced:
                glDrawElementsInstanced(w[0], BitsInt(w[1]), w[2], reinterpret_cast<const void*>(static_cast<uintptr_t>(w[3])), BitsInt(w[4]));
                w += 5;
                break;
            default: return;   // not written by this class: nothing after it can be read
        }
    }
    // Otherwise an index buffer bound by later code would be attached to the last vertex array
    // this list used.
    glBindVertexArray(0);
}

}  // namespace bd
