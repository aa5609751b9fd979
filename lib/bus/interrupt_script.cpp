#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <pinwork/pinwork.hpp>

#include "base/unique_fd.hpp"

namespace pinwork {

namespace {

std::string script_text(const std::string& path) {
  const char* const lines[] = {
      "#!/bin/bash",
      "# script was automatically created. Do not edit",
      "# usage e.g.:",
      nullptr,  // usage with the script's own path, set up
      nullptr,  // usage with the script's own path, torn down
      "#",
      "logf=/tmp/gpio_script.log",
      "path=/sys/class/gpio",
      "gpionum=$1",
      "direction=$2",
      "edgetype=$3",
      "if ([ \"$gpionum\" ==   \"\"       ] || [ \"$direction\" == \"\"        ]) ||",
      "   ([ \"$direction\" != \"in\"     ] && [ \"$direction\" != \"out\"     ]  && [ "
      "\"$direction\" != \"stop\" ]) || ",
      "   ([ \"$edgetype\"  != \"rising\" ] && [ \"$edgetype\"  != \"falling\" ]  && [ "
      "\"$direction\" != \"stop\" ]) ; then",
      "  echo \"no valid parameter $1 $2 $3\"",
      "  echo \"$0 <gpionum> <[in|out|stop]> <[rising|falling]>\"",
      "  exit 1;",
      "fi",
      "#",
      "echo $0 $1 $2 $3 $4 $5 $6 $7 $8 $9 > $logf",
      "echo   $gpionum   > $path/unexport",
      "if ([ \"$direction\" == \"in\" ] || [ \"$direction\" == \"out\" ]); then",
      "  echo create gpio$gpionum $direction $edgetype >> $logf",
      "  echo $gpionum   > $path/export",
      "  echo $direction > $path/gpio$gpionum/direction",
      "  echo $edgetype  > $path/gpio$gpionum/edge",
      "#",
      "  echo  $path/gpio$gpionum/ >> $logf",
      "  ls -l $path/gpio$gpionum/ >> $logf",
      "fi",
      "#",
      "exit 0",
  };
  std::string text;
  for (size_t i = 0; i < std::size(lines); ++i) {
    if (i == 3)
      text += "# usage e.g.: " + path + " 22 in rising";
    else if (i == 4)
      text += "# usage e.g.: " + path + " 22 stop";
    else
      text += lines[i];
    text += '\n';
  }
  return text;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void gpio_create_int_script(const std::string& path) {
  // The script lives in a world-writable directory: it is written to a fresh private
  // file and renamed into place, so nothing planted at the path (a link, another
  // user's file) is followed or written through.
  std::string temporary = path + ".XXXXXX";
  os::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd) return;
  bool written = write_all(fd.get(), script_text(path)) && ::fchmod(fd.get(), 0755) == 0;
  written = fd.reset() == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

}  // namespace pinwork
