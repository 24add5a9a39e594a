// The OpenGL camera's construction, its render list of primitive buffers
// and the reservation, hand-back and flushing of polygons.
#include "render/opengl_camera.h"

#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "render/face_material.h"
#include "render/light.h"
#include "render/opengl_device.h"
#include "util/vesk_config.h"

// Collects polygons into one buffer per render state (texture plus state word) and draws them in
// batches. Reserve_Polygon with a material brings the wanted state to the top of the shared heap
// and returns room in its buffer; the caller fills in vertices and hands them back through
// Check_In_Polygon, whose handler depends on vertex set, reservation kind and clip mode. Later
// calls work on whatever entry is on top, so a state must be reserved first. Full buffers are
// drawn or stored on the way, and End_Scene draws what is left, opaque before translucent.
OpenGLRenderList *OpenGLCamera::renderList = nullptr;
_D3DTLVERTEX1 *OpenGLCamera::Clippoly_Pool1 = nullptr;

namespace {

typedef OpenGLDevice GL;

// Material flags that build the state word, and their state bits.
struct Flag_Bit {
    unsigned int flag;
    uint32_t state;
};
// State_Word carries these over one for one. The additive bit, the pass count and the vertex
// format follow rules of their own and are worked out there.
const Flag_Bit FLAG_BITS[] = {
    {MATERIAL_BLEND, STATE_BLEND},
    {MATERIAL_WHITE_PASS, STATE_WHITE_PASS},
    {MATERIAL_WRAP, STATE_WRAP},
    {MATERIAL_NO_DEPTH_WRITE, STATE_NO_DEPTH_WRITE},
    {MATERIAL_NO_DEPTH_TEST, STATE_NO_DEPTH_TEST},
    {MATERIAL_NO_FOG, STATE_NO_FOG},
    {MATERIAL_ALPHA_TEST, STATE_ALPHA_TEST},
    {MATERIAL_OWN_BUFFER, STATE_OWN_BUFFER},
};
const int FLAG_PASSES_SHIFT = 17;
const unsigned int FLAG_FORMAT_1 = 0x200000, FLAG_FORMAT_2 = 0x400000, FLAG_FORMAT_3 = 0x800000;
const int FLAG_BIAS_SHIFT = 12;
const unsigned int FLAG_BIAS_MASK = 0xF;
const int BIAS_ZERO_STEP = 4;
const float BIAS_STEP = 1.0f / 4096;
const int INDEXED_RESERVATION_FLAG = 0x2;
// Bytes per vertex record, indexed by format. Reserve_Polygon turns a vertex count into an address
// with them, so an entry must change together with the record it measures.
const unsigned int FORMAT_STRIDES[VERTEX_FORMATS] = {44, 44, 48, 56};
const unsigned int FLUSH_KEY_TOP = 0x7FFFFFFF;
// Below every other opaque buffer's key: the background is drawn last.
const unsigned int FLUSH_KEY_FAR_LAYER = 0x3FFFFFFF;
const float COLOR_SCALE = 1.0f / 256;

uint32_t Format_Of(uint32_t state)
{
    return (state >> STATE_FORMAT_SHIFT) & STATE_FORMAT_MASK;
}

typedef OpenGL_Poly_Handler Row[CAMERA_CLIP_MODES];

// Each row is indexed by clip mode. The plain and the indexed row of a vertex set share their
// first two handlers and differ only in the last two.
const Row SET1_MODE0_PLAIN = {&OpenGLCamera::Clip_3D_Indexed_Poly, &OpenGLCamera::Clip_2D_Indexed_Poly,
                              &OpenGLCamera::Project_3D_Indexed_Polygon, &OpenGLCamera::Project_2D_Indexed_Polygon};
const Row SET1_MODE0_INDEXED = {&OpenGLCamera::Clip_3D_Indexed_Poly, &OpenGLCamera::Clip_2D_Indexed_Poly,
                                &OpenGLCamera::Project_3D_Indexed_Vertex, &OpenGLCamera::Project_2D_Indexed_Vertex};
const Row SET1_MODE1 = {&OpenGLCamera::Clip_3D_Poly, &OpenGLCamera::Clip_2D_Poly, &OpenGLCamera::Project_3D_Polygon,
                        &OpenGLCamera::Project_2D_Polygon};
const Row SET2_MODE0_PLAIN = {&OpenGLCamera::Clip_3D_Indexed_Poly1, &OpenGLCamera::Clip_2D_Indexed_Poly1,
                              &OpenGLCamera::Project_3D_Indexed_Polygon1,
                              &OpenGLCamera::Project_2D_Indexed_Polygon1};
const Row SET2_MODE0_INDEXED = {&OpenGLCamera::Clip_3D_Indexed_Poly1, &OpenGLCamera::Clip_2D_Indexed_Poly1,
                                &OpenGLCamera::Project_3D_Indexed_Vertex1,
                                &OpenGLCamera::Project_2D_Indexed_Vertex1};
const Row SET2_MODE1 = {&OpenGLCamera::Clip_3D_Poly1, &OpenGLCamera::Clip_2D_Poly1,
                        &OpenGLCamera::Project_3D_Polygon1, &OpenGLCamera::Project_2D_Polygon1};

void Copy_Row(OpenGL_Poly_Handler *dst, const Row &src)
{
    for (int i = 0; i < CAMERA_CLIP_MODES; ++i)
        dst[i] = src[i];
}

}  // namespace

Camera_Class *Create_Camera(Graphic_Buffer_Class *buffer, float near_distance, float far_distance, float fov,
                            float aspect, float zoom, int max_lights, bool light_option)
{
    return new OpenGLCamera(buffer, near_distance, far_distance, fov, aspect, zoom, max_lights, light_option);
}

OpenGLCamera::OpenGLCamera(OpenGLDevice *device)
    : Device(device), Primitive_Mode(0), Current_Texture(nullptr), Current_State(0), Sequence(1),
      Indexed_Reserve(false), Far_Layer(false), Fog_Disabled(true), Fog_Color{0, 0, 0, 0}, Fog_Start(0), Fog_End(0)
{
    Attach_Render_List();
    Set_Primitive_Mode(0);
    Set_OpenGL_Defaults();
}

OpenGLCamera::OpenGLCamera(Graphic_Buffer_Class *buffer, float near_distance, float far_distance, float fov,
                           float aspect, float zoom, int max_lights, bool light_option)
    : Camera_Class(buffer, near_distance, far_distance, fov, aspect, zoom, max_lights, light_option),
      Device(nullptr), Primitive_Mode(0), Current_Texture(nullptr), Current_State(0), Sequence(1),
      Indexed_Reserve(false), Far_Layer(false), Fog_Disabled(true), Fog_Color{0, 0, 0, 0}, Fog_Start(0), Fog_End(0)
{
    Attach_Render_List();
    Set_Primitive_Mode(0);
    Set_OpenGL_Defaults();
    if (vesk_getconfig_bool("vertex"))
        VertexFog = true;
    // Read after "vertex" and stronger than it: with both options set, VertexFog ends up false and
    // setState may enable OpenGL's fog.
    if (vesk_getconfig_bool("fog")) {
        Fog_Disabled = false;
        VertexFog = false;
    }
}

OpenGLCamera::~OpenGLCamera()
{
    // Release answers with the references left. At zero the shared pointer is cleared, so that the
    // next camera makes a new list instead of using the old one.
    if (renderList->Release() == 0)
        renderList = nullptr;
}

// The first camera creates the list and later ones share it. Joining also flushes the shared heap,
// which affects the cameras already using it, so a camera should not be made between another's
// reservations and its End_Scene.
void OpenGLCamera::Attach_Render_List()
{
    Clippoly_Pool1 = reinterpret_cast<_D3DTLVERTEX1 *>(Clippoly_Pool);
    if (renderList) {
        renderList->Add_Ref();
        renderList->flushHeap();
    } else {
        renderList = new OpenGLRenderList;
    }
}

void OpenGLCamera::Set_OpenGL_Defaults()
{
    // The entry points are fetched at run time, so a null one shows that there is nothing to call
    // through yet.
    if (!GL::glBindTexture)
        return;   // no context yet: nothing to set
    GL::glBindTexture(GL_TEXTURE_2D, 0);
    GL::glDisable(GL_BLEND);
    GL::glShadeModel(GL_SMOOTH);
    if (OpenGLDevice::useCVAs) {
        GL::glEnableClientState(GL_COLOR_ARRAY);
        GL::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        GL::glEnableClientState(GL_VERTEX_ARRAY);
    }
}

// This class has a Device field that hides the base's field of the same name. End_Scene swaps
// buffers through the base's one, so both classes must be told.
void OpenGLCamera::registerDevice(OpenGLDevice *device)
{
    Device = device;
    Camera_Class::registerDevice(device);
}

void OpenGLCamera::Clear(unsigned char r, unsigned char g, unsigned char b)
{
    // The scale is 1/256, so a full component of 255 becomes 0.99609375, just under 1. Only the
    // colour buffer is cleared here, not the depth buffer.
    GL::glClearColor(r * COLOR_SCALE, g * COLOR_SCALE, b * COLOR_SCALE, 0);
    GL::glClear(GL_COLOR_BUFFER_BIT);
}

// Uses the list that Begin_Scene built for this frame, so lights it passed over have no effect.
// The untyped pointers must really be _D3DTLVERTEX records, SHORT_VECTOR_3D normals and 16-bit
// indices, as they are cast unchecked.
int OpenGLCamera::Apply_Lights(void *vertices, void *normals, void *indices, unsigned short count, SPHERE bounds,
                               int value)
{
    for (int i = 0; i < Active_Light_Count; ++i)
        Active_Lights[i]->Apply_Light(static_cast<_D3DTLVERTEX *>(vertices), static_cast<SHORT_VECTOR_3D *>(normals),
                                      static_cast<unsigned short *>(indices), count, bounds, value, Light_Option);
    return 0;
}

void *OpenGLCamera::Get_Vertex_Pool()
{
    return renderList->getVertexPool();
}

void OpenGLCamera::Set_Primitive_Mode(PRIMITIVE_MODE mode)
{
    Primitive_Mode = mode;
    // Reserve_Indexed_Poly refuses every mode but 0, so in mode 1 both reservation kinds simply
    // get the same row.
    if (mode == 1) {
        Copy_Row(Poly_Handlers[0][0], SET1_MODE1);
        Copy_Row(Poly_Handlers[0][1], SET1_MODE1);
        Copy_Row(Poly_Handlers[1][0], SET2_MODE1);
        Copy_Row(Poly_Handlers[1][1], SET2_MODE1);
    } else {
        Copy_Row(Poly_Handlers[0][0], SET1_MODE0_PLAIN);
        Copy_Row(Poly_Handlers[0][1], SET1_MODE0_INDEXED);
        Copy_Row(Poly_Handlers[1][0], SET2_MODE0_PLAIN);
        Copy_Row(Poly_Handlers[1][1], SET2_MODE0_INDEXED);
    }
}

uint32_t OpenGLCamera::State_Word(unsigned int flags)
{
    uint32_t state = 0;
    for (const Flag_Bit &bit : FLAG_BITS)
        if (flags & bit.flag)
            state |= bit.state;
    // The white pass takes precedence: flags that ask for both leave the additive bit clear.
    if ((flags & MATERIAL_ADDITIVE) && !(flags & MATERIAL_WHITE_PASS))
        state |= STATE_ADDITIVE;
    state |= ((flags >> FLAG_PASSES_SHIFT) & STATE_PASSES_MASK) << STATE_PASSES_SHIFT;
    // The highest format flag wins, so flags holding both FLAG_FORMAT_1 and FLAG_FORMAT_3 give
    // format 3; none of them gives format 0.
    uint32_t format = (flags & FLAG_FORMAT_3) ? 3 : (flags & FLAG_FORMAT_2) ? 2 : (flags & FLAG_FORMAT_1) ? 1 : 0;
    return state | format << STATE_FORMAT_SHIFT;
}

// A four-bit field holds the bias in steps of 1/4096 counted from 4, with 0 kept for "no bias". So
// 1 gives -3/4096, 4 gives 0 and 15 gives 11/4096.
float OpenGLCamera::Flags_Zbias(unsigned int flags)
{
    int n = static_cast<int>((flags >> FLAG_BIAS_SHIFT) & FLAG_BIAS_MASK);
    return n == 0 ? 0.0f : (n - BIAS_ZERO_STEP) * BIAS_STEP;
}

// The reference points into the heap and holds only until the next push, pop or removal.
RENDER_ENTRY &OpenGLCamera::Top()
{
    MT7_ASSERT_MSG(renderList->Heap.Get_Count() > 0, "opengl_camera", "a polygon is reserved before it is handed back");
    return renderList->Heap[0];
}

// A buffer for a new render state. When every slot of the list is in use,
// all that is collected is drawn first (opaque, then translucent) so that
// the list starts over rather than running out.
OpenGLPrimitiveBuffer *OpenGLCamera::Fresh_Buffer()
{
    if (!renderList->Has_Free_Buffer()) {
        if (!renderList->Drain_Logged) {
            renderList->Drain_Logged = true;
            mt7_log(MT7_LOG_INFO, "OpenGLCamera: all %d primitive buffers in use mid-frame; drawing early",
                    RENDER_LIST_MAX_BUFFERS);
        }
        Flush_Translucent();
    }
    return renderList->getPrimitiveBuffer();
}

void *OpenGLCamera::Reserve_Polygon(FACE_MATERIAL *material, unsigned int flags)
{
    RENDER_STATE key{material ? material->Get_Texture() : nullptr, State_Word(flags)};
    // Only opaque states get the mark, since Flush_Buffers alone reads it and that pass leaves
    // blended buffers out.
    if (Far_Layer && !(key.State & STATE_BLEND))
        key.State |= STATE_FAR_LAYER;
    // Set ahead of the early return, so that a polygon whose state is already on top still gets
    // the bias of its own flags.
    Zbias = Flags_Zbias(flags);
    Render_Heap &heap = renderList->Heap;
    if (heap.Get_Count() > 0 && Same_State(heap[0].Key, key))
        return Reserve_Polygon();
    OpenGLPrimitiveBuffer *b = nullptr;
    // A state used earlier in the frame keeps its buffer. It is taken out here and pushed again
    // below under a newer counter, which puts it on top.
    for (int i = 0; i < heap.Get_Count(); ++i)
        if (Same_State(heap[i].Key, key)) {
            b = heap[i].Buffer;
            heap.Remove(i);
            break;
        }
    if (!b) {
        b = Fresh_Buffer();
        if (heap.Get_Count() == 0)
            Sequence = 1;   // the list was drained to make room
    }
    // The entry being reserved is not in the heap at this point, so it is numbered after the
    // others: with five left they become 1 to 5 and this one gets 6.
    if (Sequence > STATE_COUNTER_MASK)
        Renumber_States();
    key.State |= (static_cast<uint32_t>(Sequence) & STATE_COUNTER_MASK) << STATE_COUNTER_SHIFT;
    ++Sequence;
    // A buffer with extra passes holds a reference to the first material reserved into it, so the
    // material is still there when the buffer is drawn later.
    if (((key.State >> STATE_PASSES_SHIFT) & STATE_PASSES_MASK) && !b->Material && material) {
        material->Add_Ref();
        b->Material = material;
    }
    heap.Push(RENDER_ENTRY{b, key}, key);
    return Reserve_Polygon();
}

// The recency counter has 15 bits. Left to wrap, a frame of more state
// changes than that would give the newest state the smallest key, and the
// polygons reserved next would go into another state's buffer (drawn with
// its texture). Before it runs out the states in use are numbered afresh
// from 1, in the order they were last used.
void OpenGLCamera::Renumber_States()
{
    Render_Heap &heap = renderList->Heap;
    RENDER_ENTRY newest_first[RENDER_HEAP_CAPACITY];
    int n = 0;
    for (; heap.Get_Count() > 0; heap.Pop())
        newest_first[n++] = heap[0];
    const uint32_t counter = uint32_t(STATE_COUNTER_MASK) << STATE_COUNTER_SHIFT;
    // The array runs from newest to oldest, so the walk goes backwards. With n = 3, index 2 (the
    // oldest) gets 1 and index 0 gets 3, and Sequence goes on from 4.
    for (int i = n - 1; i >= 0; --i) {
        RENDER_ENTRY e = newest_first[i];
        e.Key.State = (e.Key.State & ~counter) | (static_cast<uint32_t>(n - i) << STATE_COUNTER_SHIFT);
        heap.Push(e, e.Key);
    }
    Sequence = n + 1;
}

// Returns the address just past the vertices already kept: 10 vertices of format 2 give byte
// offset 480. Nothing is counted until Check_In_Polygon, so a second call before that returns the
// same room.
void *OpenGLCamera::Reserve_Polygon()
{
    RENDER_ENTRY &top = Top();
    uint32_t format = Format_Of(top.Key.State);
    return static_cast<unsigned char *>(top.Buffer->Vertex_Pointer[format]) +
           static_cast<size_t>(top.Buffer->Vertex_Count) * FORMAT_STRIDES[format];
}

void OpenGLCamera::Check_In_Polygon(int count, int clip_mode, unsigned int vertex_set)
{
    MT7_ASSERT_MSG(vertex_set == 1 || vertex_set == 2, "opengl_camera", "vertex set is 1 or 2");
    OpenGLPrimitiveBuffer *b = Top().Buffer;
    // The mask keeps the clip mode within the four columns of the table.
    OpenGL_Poly_Handler h = Poly_Handlers[vertex_set - 1][Indexed_Reserve ? 1 : 0][clip_mode & 3];
    int kept = (this->*h)(b, count);
    // The indexed kind lasts for one hand-back; the next polygon is plain unless
    // Reserve_Indexed_Poly is called again.
    Indexed_Reserve = false;
    // A handler that keeps no vertices leaves the count alone, so the next reservation reuses the
    // same room.
    if (kept <= 0)
        return;
    b->Vertex_Count += static_cast<unsigned int>(kept);
    // Set 1 is full at 470 vertices and set 2 at 470 - 100 = 370.
    unsigned int limit = BUFFER_FULL_RECORDS - BUFFER_FULL_RECORDS_STEP * (vertex_set - 1);
    if (b->Vertex_Count < limit && b->Index_Count <= BUFFER_MAX_KEPT_INDICES)
        return;
    Buffer_Full();
}

// The top buffer is full: a translucent one waits for the translucent pass
// (a fresh buffer takes over its state) while buffers are stored; any
// other is drawn now and goes on collecting empty.
void OpenGLCamera::Buffer_Full()
{
    Render_Heap &heap = renderList->Heap;
    // A copy, not a reference, because the pop and push below change what the top entry is.
    RENDER_ENTRY top = Top();
    if ((top.Key.State & STATE_BLEND) && StoreBuffers && renderList->Has_Free_Buffer()) {
        renderList->Heap_Stack.Push(top, top.Key);
        heap.Pop();
        // The same key, counter included, puts the empty buffer back on top, so the caller goes on
        // reserving in an unchanged state.
        heap.Push(RENDER_ENTRY{renderList->getPrimitiveBuffer(), top.Key}, top.Key);
        return;
    }
    drawPrimitives(top.Key, top.Buffer);
}

void *OpenGLCamera::Reserve_Indexed_Poly(int vertices, int triangles, int flags)
{
    // Null means that nothing was reserved and the caller has to hand the polygon over another
    // way.
    if (Primitive_Mode != 0 || !(flags & INDEXED_RESERVATION_FLAG))
        return nullptr;
    Indexed_Reserve = true;
    OpenGLPrimitiveBuffer *b = Top().Buffer;
    // Room is made before the caller writes, since a mesh cannot be split between buffers once its
    // indices are in. With 460 vertices held, 10 more make 470, over the 469 allowed, and the
    // buffer is emptied or replaced first.
    if (b->Vertex_Count + static_cast<unsigned int>(vertices) > BUFFER_MAX_KEPT_RECORDS ||
        b->Index_Count + 3u * static_cast<unsigned int>(triangles) > BUFFER_MAX_KEPT_INDICES)
        Buffer_Full();
    return Reserve_Polygon();
}

// The corners count from the start of the current reservation. With 12 vertices kept, 0, 1, 2 is
// stored as 12, 13, 14, so this must be called before Check_In_Polygon raises Vertex_Count.
void OpenGLCamera::Check_Indexed_Polygon(int a, int b, int c)
{
    OpenGLPrimitiveBuffer *buffer = Top().Buffer;
    MT7_ASSERT_MSG(buffer->Index_Count + 3 <= PRIMITIVE_MAX_INDICES, "opengl_camera", "indices fit the buffer");
    const unsigned int v = buffer->Vertex_Count;
    buffer->Indices[buffer->Index_Count++] = v + static_cast<unsigned int>(a);
    buffer->Indices[buffer->Index_Count++] = v + static_cast<unsigned int>(b);
    buffer->Indices[buffer->Index_Count++] = v + static_cast<unsigned int>(c);
}

void OpenGLCamera::Begin_Scene()
{
    Sequence = 1;
    renderList->flushHeap();
    Active_Light_Count = 0;
    for (int i = 0; i < Light_Count; ++i) {
        CLight_Class *light = Lights[i];
        if (!light)
            continue;
        if (!light->IsAlive()) {
            Remove_Light(light);
            break;   // the rest wait for the next frame
        }
        // A light that fails this test stays in Lights but is left out of Active_Lights for the
        // frame.
        if (!light->Collide(View_Pyramid[0], -Max_Depth))
            continue;
        // A light on a part stands where the part stands in the world, its
        // parents' transforms included.
        const Matrix_3D_Class world = light->Part ? light->Part->Get_World_Transform() : *light->Get_Transform();
        light->Position = Vector_3D_Class(world.p[0], world.p[1], world.p[2]);
        Active_Lights[Active_Light_Count++] = light;
    }
}

// The opaque pass: buffers with the fewest vertices first, the background
// (far layer) after all the others; they stay in the heap, emptied.
void OpenGLCamera::Flush_Buffers()
{
    Render_Heap &heap = renderList->Heap;
    Heap_Class<int, unsigned int> order(RENDER_HEAP_CAPACITY, FLUSH_KEY_TOP);
    for (int i = 0; i < heap.Get_Count(); ++i) {
        const RENDER_ENTRY &e = heap[i];
        if (e.Buffer->Vertex_Count && !(e.Key.State & STATE_BLEND)) {
            const unsigned int top = (e.Key.State & STATE_FAR_LAYER) ? FLUSH_KEY_FAR_LAYER : FLUSH_KEY_TOP;
            // The largest key comes out first, so subtracting the count puts small buffers ahead:
            // 100 vertices beat 400. Far-layer keys start from a much lower top and therefore come
            // last.
            order.Push(i, top - e.Buffer->Vertex_Count);
        }
    }
    while (order.Get_Count() > 0) {
        RENDER_ENTRY &e = heap[order[0]];
        order.Pop();
        drawPrimitives(e.Key, e.Buffer);
    }
}

void OpenGLCamera::Draw_Translucent(Render_Heap &heap, bool only_filled)
{
    // Runs from the end of the heap's array to its top, so the state used last is drawn last.
    for (int i = heap.Get_Count() - 1; i >= 0; --i) {
        RENDER_ENTRY &e = heap[i];
        if ((e.Key.State & STATE_BLEND) && (!only_filled || e.Buffer->Vertex_Count))
            drawPrimitives(e.Key, e.Buffer);
    }
}

void OpenGLCamera::Flush_Translucent()
{
    Flush_Buffers();
    Draw_Translucent(renderList->Heap, true);
    Draw_Translucent(renderList->Heap_Stack, false);
    // The counter restarts together with the emptied heap. A polygon must then be reserved with
    // its material again, as Top has no entry to offer.
    Sequence = 1;
    renderList->flushHeap();
}

// Draws but does not reset the heap or the counter; Begin_Scene does that for the next frame.
// Without a registered device the picture is drawn and not swapped.
void OpenGLCamera::End_Scene()
{
    Flush_Buffers();
    Draw_Translucent(renderList->Heap, true);
    Draw_Translucent(renderList->Heap_Stack, false);
    if (Camera_Class::Device)
        Camera_Class::Device->swapBuffers();
}
