/* Runs the phone library the way SDL's Android activity does, in a real JVM: the VM loads the
 * library (System.load, so the VM itself calls its JNI_OnLoad), then SDL_main is looked up in
 * the loaded library and called on an attached Java thread with the given arguments.
 *
 *   sdl_main_in_jvm LIBRARY CLASSPATH [ARG...]
 *
 * CLASSPATH holds the stand-in activity. Exits with SDL_main's status, or 3 when the VM or the
 * library cannot be set up. */
#include <dlfcn.h>
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kExitSetup = 3 };

typedef int (*SdlMainFn)(int argc, char** argv);

static int fail(JNIEnv* env, const char* what) {
    fprintf(stderr, "sdl_main_in_jvm: %s\n", what);
    if (env && (*env)->ExceptionCheck(env)) (*env)->ExceptionDescribe(env);
    return kExitSetup;
}

/* System.load(path): the VM opens the library and runs its JNI_OnLoad. */
static int loadThroughTheVm(JNIEnv* env, const char* path) {
    jclass system = (*env)->FindClass(env, "java/lang/System");
    if (!system) return 0;
    jmethodID load = (*env)->GetStaticMethodID(env, system, "load", "(Ljava/lang/String;)V");
    if (!load) return 0;
    jstring jpath = (*env)->NewStringUTF(env, path);
    if (!jpath) return 0;
    (*env)->CallStaticVoidMethod(env, system, load, jpath);
    (*env)->DeleteLocalRef(env, jpath);
    (*env)->DeleteLocalRef(env, system);
    return !(*env)->ExceptionCheck(env);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: sdl_main_in_jvm LIBRARY CLASSPATH [ARG...]\n");
        return kExitSetup;
    }
    const char* library = argv[1];

    static const char kClassPathOption[] = "-Djava.class.path=";
    char* classPath = malloc(sizeof kClassPathOption + strlen(argv[2]));
    if (!classPath) return fail(NULL, "out of memory");
    strcpy(classPath, kClassPathOption);
    strcat(classPath, argv[2]);
    JavaVMOption options[2];
    options[0].optionString = classPath;
    options[1].optionString = "-Xcheck:jni";
    JavaVMInitArgs vmArgs;
    vmArgs.version = JNI_VERSION_1_8;
    vmArgs.nOptions = 2;
    vmArgs.options = options;
    vmArgs.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = NULL;
    JNIEnv* env = NULL;
    if (JNI_CreateJavaVM(&vm, (void**)&env, &vmArgs) != JNI_OK) {
        free(classPath);
        return fail(NULL, "cannot create the Java VM");
    }
    free(classPath);
    if (!loadThroughTheVm(env, library)) return fail(env, "the VM cannot load the library");

    /* SDL's activity finds SDL_main by name in the library it loaded last. */
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return fail(env, dlerror());
    /* POSIX's way to take a function from dlsym (ISO C has no object-to-function cast). */
    SdlMainFn sdlMain = NULL;
    *(void**)(&sdlMain) = dlsym(handle, "SDL_main");
    if (!sdlMain) return fail(env, "the library has no SDL_main");

    /* SDL_main gets a program name first, then the arguments. */
    char** mainArgv = calloc((size_t)argc, sizeof *mainArgv);
    if (!mainArgv) return fail(env, "out of memory");
    mainArgv[0] = "libblaze.so";
    for (int i = 3; i < argc; ++i) mainArgv[i - 2] = argv[i];
    const int mainArgc = argc - 2;
    const int status = sdlMain(mainArgc, mainArgv);
    free(mainArgv);
    fflush(stdout);

    if ((*env)->ExceptionCheck(env)) return fail(env, "a Java exception was left pending");
    /* The library stays loaded: the VM owns it, and SDL's activity does not unload it either. */
    (*vm)->DestroyJavaVM(vm);
    return status;
}
