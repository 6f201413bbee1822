/* Running out of memory at each allocation of a call: the call answers status 6 with an empty
 * batch and leaves nothing allocated; a successful call leaves exactly one block, of exactly
 * count x 48 bytes, which the batch destroy releases.
 *
 * The program replaces malloc and friends with counting wrappers around glibc's own allocator, so
 * it cannot run under a sanitizer or valgrind (both replace the allocator themselves).
 * Usage: corvane_ink_allocation_failure_test LIBRARY */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "corvane_ink.h"

/* glibc's own allocator, under its reserved names: the wrappers below must call past themselves. */
/* NOLINTBEGIN(bugprone-reserved-identifier) */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void __libc_free(void* block);
/* NOLINTEND(bugprone-reserved-identifier) */

#define MAX_LIVE 64

/* Counting is switched on only around calls into the library. */
static int counting;
/* Allocations asked for since start_counting, including the one made to fail. */
static long allocations;
static long fail_at; /* the allocation number that fails; 0 for none */
/* Blocks obtained while counting and not yet released, in entries 0 to live_count - 1 and in no
   particular order. */
static struct {
    void* block;
    size_t size;
} live[MAX_LIVE];
static int live_count;
/* Set when a block could not be recorded. The leak checks would then be working from an incomplete
   table, so main reports it as a failure. */
static int bookkeeping_overflow;

/* Runs inside malloc, so it uses a fixed table: a list that grew by allocating would call back
   into the wrappers. */
static void remember(void* block, size_t size) {
    if (live_count == MAX_LIVE) {
        bookkeeping_overflow = 1;
        return;
    }
    live[live_count].block = block;
    live[live_count].size = size;
    ++live_count;
}

/* Fills the gap with the last entry, which is why the order is not kept. A block that is not in
   the table, such as one allocated before counting began, is ignored. */
static void forget(void* block) {
    for (int i = 0; i < live_count; ++i) {
        if (live[i].block == block) {
            live[i] = live[live_count - 1];
            --live_count;
            return;
        }
    }
}

/* The count goes up before the comparison, so the first allocation is number 1 and a fail_at of 0
   matches none. */
static int should_fail(void) {
    if (!counting) {
        return 0;
    }
    ++allocations;
    return allocations == fail_at;
}

/* Defined in the executable, which the dynamic linker searches before libc, so calls made by the
   loaded library arrive here too. While counting is off the request goes straight to glibc. */
void* malloc(size_t size) {
    if (should_fail()) {
        return NULL;
    }
    void* block = __libc_malloc(size);
    if (counting && block != NULL) {
        remember(block, size);
    }
    return block;
}

void* calloc(size_t count, size_t size) {
    if (should_fail()) {
        return NULL;
    }
    void* block = __libc_calloc(count, size);
    if (counting && block != NULL) {
        /* The product cannot have overflowed here, because glibc's calloc returns NULL when it
           would. */
        remember(block, count * size);
    }
    return block;
}

void* realloc(void* block, size_t size) {
    /* A failing realloc leaves the old block allocated, as the C standard demands, so its entry
       stays in the table and the caller still has to free it. */
    if (should_fail()) {
        return NULL;
    }
    void* moved = __libc_realloc(block, size);
    if (counting && moved != NULL) {
        /* Forgotten before the new entry is made, so a block that was resized in place is not
           listed twice. A NULL block, for which realloc acts as malloc, matches no entry. */
        forget(block);
        remember(moved, size);
    }
    return moved;
}

void free(void* block) {
    if (counting && block != NULL) {
        forget(block);
    }
    __libc_free(block);
}

static int failures;

/* Reports and carries on, so one run shows every failure. Printing may allocate, so the checks are
   made only while counting is off; otherwise their own blocks would be recorded. */
#define EXPECT(condition, ...)                              \
    do {                                                    \
        if (!(condition)) {                                 \
            ++failures;                                     \
            fprintf(stderr, "%s:%d: ", __FILE__, __LINE__); \
            fprintf(stderr, __VA_ARGS__);                   \
            fputc('\n', stderr);                            \
        }                                                   \
    } while (0)

/* Filled in by main from the loaded library before any test runs. */
static corvane_ink_engine_create_fn engine_create;
static corvane_ink_engine_destroy_fn engine_destroy;
static corvane_ink_process_pressure_pen_fn process;
static corvane_ink_dab_batch_destroy_fn batch_destroy;

/* Starts with an empty table, so blocks from earlier calls are not taken for leaks of this one.
   Counting is switched on last, when the rest is ready. */
static void start_counting(long failing_allocation) {
    allocations = 0;
    fail_at = failing_allocation;
    live_count = 0;
    counting = 1;
}

/* Leaves the table and the numbers as they are, for the checks that follow. */
static void stop_counting(void) {
    counting = 0;
}

static NativePressurePenOptions options_for(int32_t kind) {
    NativePressurePenOptions options;
    /* Fields not set below stay zero. */
    memset(&options, 0, sizeof options);
    options.minRadius = 1.0f;
    options.maxRadius = 5.0f;
    options.opacity = 1.0f;
    options.smoothing = 0.4f;
    options.resampleSpacing = 3.0f;
    options.pressureMax = 1.0f;
    options.pressureGamma = 1.0f;
    options.brushKind = kind;
    options.footprintAspectRatio = 1.0f;
    options.grain = 0.5f;
    return options;
}

/* Fails the first, second, ... allocation of one call until the call gets through. */
static void each_allocation_fails(void* engine, int32_t kind) {
    /* An enum constant is a constant expression in C, so samples is an ordinary array and not one
       of variable length. */
    enum { COUNT = 12 };
    NativeInkInputSample samples[COUNT];
    memset(samples, 0, sizeof samples);
    /* The pen moves 2 to the right with each sample while y runs through 0, 1, 2, and the time
       stamps rise by 1000. */
    for (int i = 0; i < COUNT; ++i) {
        samples[i].x = 2.0 * i;
        samples[i].y = (double)(i % 3);
        samples[i].timestampMicros = (uint64_t)i * 1000u;
        samples[i].pressure = 0.5f;
        samples[i].pressureAvailable = 1;
    }
    NativePressurePenOptions options = options_for(kind);
    /* Each round repeats the call with a later allocation failing. A call that needs three
       allocations fails in rounds 1 to 3; in round 4 it makes only three, none of them number 4,
       and succeeds. The limit of 10 thus allows for calls of up to nine allocations and keeps the
       loop finite. */
    for (long failing = 1; failing <= 10; ++failing) {
        NativeDabBatch batch = {NULL, 0};
        start_counting(failing);
        int32_t status = process(engine, samples, COUNT, options, &batch);
        long made = allocations;
        stop_counting();
        if (made < failing) {
            /* No allocation failed: the call went through. */
            EXPECT(status == CORVANE_INK_STATUS_OK, "kind %d: status %d", kind, status);
            EXPECT(failing > 1, "kind %d: a call without allocations", kind);
            EXPECT(live_count == 1 && live[0].block == batch.dabs &&
                       live[0].size == batch.count * sizeof(NativeInkDab),
                   "kind %d: %d live blocks after success, expected the dab array alone", kind,
                   live_count);
            /* Keep the record of the dab array: the destroy must release exactly that block. */
            fail_at = 0;
            /* Switched on directly, because start_counting would empty the table and the destroy
               would then appear to leave nothing whatever it did. */
            counting = 1;
            batch_destroy(batch);
            stop_counting();
            EXPECT(live_count == 0, "kind %d: the batch destroy left %d blocks", kind, live_count);
            return;
        }
        EXPECT(status == CORVANE_INK_STATUS_OUT_OF_MEMORY,
               "kind %d, allocation %ld failing: status %d", kind, failing, status);
        EXPECT(batch.dabs == NULL && batch.count == 0,
               "kind %d, allocation %ld failing: out not (null, 0)", kind, failing);
        EXPECT(live_count == 0, "kind %d, allocation %ld failing: %d blocks leaked", kind, failing,
               live_count);
        /* An empty batch must be accepted too, so that callers can destroy what they got without
           looking at the status. */
        batch_destroy(batch);
    }
    EXPECT(0, "kind %d: the call never got through", kind);
}

/* With its very first allocation refused, create has to return NULL and keep no block. */
static void engine_create_fails(void) {
    start_counting(1);
    void* engine = engine_create();
    stop_counting();
    EXPECT(engine == NULL, "create with no memory gave a handle");
    EXPECT(live_count == 0, "create with no memory left %d blocks", live_count);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW resolves the library's functions at load time, so a missing one shows up here and
       not in the middle of a counted call. */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "cannot open %s: %s\n", argv[1], dlerror());
        return 1;
    }
    /* The order matters: the copies below pick the functions by index, and the message for a
       missing one gives only that index. */
    void* symbols[4] = {dlsym(library, "corvane_ink_engine_create"),
                        dlsym(library, "corvane_ink_engine_destroy"),
                        dlsym(library, "corvane_ink_process_pressure_pen"),
                        dlsym(library, "corvane_ink_dab_batch_destroy")};
    for (int i = 0; i < 4; ++i) {
        if (symbols[i] == NULL) {
            fprintf(stderr, "missing function %d\n", i);
            return 1;
        }
    }
    /* ISO C defines no conversion from the object pointer that dlsym returns to a function
       pointer, so the bytes are copied; POSIX guarantees that the value is usable as one. */
    memcpy(&engine_create, &symbols[0], sizeof symbols[0]);
    memcpy(&engine_destroy, &symbols[1], sizeof symbols[1]);
    memcpy(&process, &symbols[2], sizeof symbols[2]);
    memcpy(&batch_destroy, &symbols[3], sizeof symbols[3]);

    engine_create_fails();
    /* Created while counting is off, so the engine's own blocks are never in the table. The same
       engine serves every brush kind, so it also has to keep working after calls that ran out of
       memory. */
    void* engine = engine_create();
    if (engine == NULL) {
        fprintf(stderr, "engine create failed\n");
        return 1;
    }
    /* Relies on the brush kinds being numbered without gaps from 0 up to this last one. */
    for (int32_t kind = 0; kind <= CORVANE_INK_BRUSH_DRY_BRUSH; ++kind) {
        each_allocation_fails(engine, kind);
    }
    engine_destroy(engine);
    dlclose(library);
    /* Checked last, so that it covers every counted call, and before the result is printed, so
       that it still counts as a failure. */
    EXPECT(!bookkeeping_overflow, "more live blocks than the test can track");
    printf("%s\n", failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}
