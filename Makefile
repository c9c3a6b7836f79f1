.PHONY: run test bench build format
build:
	./scripts/build.sh
run:
	./scripts/run.sh
test:
	./scripts/test.sh
bench:
	./scripts/bench.sh
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
