#!/usr/bin/env bash
# Installs what is missing, builds the Debian package of the program in
# build-package/ and checks it (tests/package/check_package.sh): the package is
# build-package/cheheng_<version>_<architecture>.deb. Install it with
#   sudo apt install ./build-package/cheheng_<version>_<architecture>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) and file find the libraries the programs link.
scripts/setup.sh dpkg-dev file
werror=-DCHEHENG_WERROR=${CHEHENG_WERROR:-0}

scripts/build.sh build-package -DCMAKE_INSTALL_PREFIX=/usr -DCHEHENG_BUILD_TESTS=OFF "$werror"
rm -f build-package/*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/*.deb)
tests/package/check_package.sh "$deb"
echo "The package: $deb"
