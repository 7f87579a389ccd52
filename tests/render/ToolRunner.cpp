/*
 * Runs the render tool as a child process with its stdout and stderr joined into one pipe, and
 * gives tests helpers around it: the build's tool and plug-in paths, a temporary folder per test,
 * and reading and writing audio files through JUCE. run() builds argv from tool() followed by the
 * arguments, spawns the child and drains the pipe until the child closes it. Only then does it
 * reap the child and decode its status. Folder, readAudio and writeWav share no state with run().
 */
#include "ToolRunner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ToolRunner::Result ToolRunner::run (const std::vector<std::string>& arguments)
{
    Result result;
    // fds[0] is the read end this process keeps, and fds[1] becomes the child's stdout and stderr.
    // If pipe() fails, the Result keeps its default exit code and empty output.
    int fds[2];

    if (pipe (fds) != 0)
        return result;

    std::vector<std::string> all { tool() };
    all.insert (all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;

    // argv points into the strings held by all, so all must outlive the spawn call.
    for (auto& a : all)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, fds[0]);

    pid_t pid = 0;
    // posix_spawn, unlike posix_spawnp, does no PATH search, so argv[0] from tool() must be a path
    // to the executable.
    const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent closes its write end at once. Otherwise the pipe would stay open after the child
    // exits, and read() below would never see end of file.
    close (fds[1]);

    if (spawned != 0)
    {
        close (fds[0]);
        return result;
    }

    char buffer[4096];

    // The pipe is drained before waitpid, so a child that writes more than the pipe can buffer is
    // not left blocked while the parent waits for it. Reading stops at end of file or on an error.
    for (ssize_t n; (n = read (fds[0], buffer, sizeof (buffer))) > 0;)
        result.output.append (buffer, (size_t) n);

    close (fds[0]);

    int status = 0;
    waitpid (pid, &status, 0);
    // For example, exit(3) gives 3, a death by signal 9 gives -9, and any other status gives
    // -1000.
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : WIFSIGNALED (status) ? -WTERMSIG (status) : -1000;
    return result;
}

std::string ToolRunner::tool()   { return WOBBLOR_RENDER_TOOL; }
std::string ToolRunner::vst2()   { return WOBBLOR_TEST_VST2; }
std::string ToolRunner::vst3()   { return WOBBLOR_TEST_VST3; }
std::string ToolRunner::lv2()    { return WOBBLOR_TEST_LV2; }

// The process id in the name, together with the suffix getNonexistentChildFile adds when that name
// is taken, keeps folders of concurrent test processes and of successive Folders apart.
ToolRunner::Folder::Folder()
    : dir (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("render-test-" + juce::String (getpid()), {}, false))
{
    dir.createDirectory();
}

ToolRunner::Folder::~Folder()
{
    dir.deleteRecursively();
}

std::string ToolRunner::Folder::path (const std::string& name) const
{
    // This only builds a path; the file need not exist.
    return dir.getChildFile (juce::String (name)).getFullPathName().toStdString();
}

std::vector<std::vector<float>> ToolRunner::readAudio (const std::string& path, double* sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (juce::String (path))));

    // A file that cannot be read or recognised gives an empty result and leaves *sampleRate
    // untouched.
    if (reader == nullptr)
        return {};

    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    // The buffer holds the whole file. The two trailing true arguments fill the reader's left and
    // right channels.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

    std::vector<std::vector<float>> channels;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());

    return channels;
}

void ToolRunner::writeWav (const std::string& path, const std::vector<std::vector<float>>& channels, double sampleRate, int bits)
{
    const juce::File file (juce::String { path });
    // A FileOutputStream opened on an existing file writes after the old content, so the file is
    // removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, (unsigned int) channels.size(), bits, {}, 0));

    // When no writer is made, the stream still belongs to the unique_ptr and is deleted on return.
    if (writer == nullptr)
        return;

    // Once the writer exists it owns the stream and deletes it, so the unique_ptr must let go to
    // avoid a second delete.
    stream.release();
    std::vector<const float*> pointers;

    for (const auto& c : channels)
        pointers.push_back (c.data());

    // Every channel is written with the length of the first. The file is finished when the writer
    // is destroyed at the end of the function.
    writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels.front().size());
}
